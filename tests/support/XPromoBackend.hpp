// The cross-promotion side of the test backend: the campaign query ("xpromo/query"), the bid prediction
// ("xpromo/predict"), the locations list ("cross-promotion"), the counter service ("read", "write",
// "creative-read", PUT outside the queue) and the creatives' files under "cdn/". Each request is checked as
// the real services would check it (signature, arguments, body shape); a request they would refuse gets a
// 400 answer and its fault is kept for the test to read. Scripts of the same routes still win (for
// faults). Needs TestBackend; nlohmann_json stays in the source.
#pragma once

#include "tests/support/TestBackend.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng::test {

struct XPromoBackendStage {
    // A file added with AddFile (or any name below "cdn/").
    std::string file;
    // "html5", "png", "jpg", "gif", "mp4".
    std::string assetType;
    // "skip", "close" or "duration" -> milliseconds.
    std::vector<std::pair<std::string, int>> timers;
};

struct XPromoBackendCreative {
    std::string id;
    std::string name;
    // "int", "rv", "ban", "bigban".
    std::string adType = "int";
    std::vector<XPromoBackendStage> stages;
};

struct XPromoBackendCampaign {
    std::string id;
    std::string creativeId;
    // "testing", "ml", "boost".
    std::string type = "testing";
    float probability = 1;
    float maxBid = 1;
    float minBid = 0;
    std::string clickUrl;
};

struct XPromoBackendLocationAd {
    std::string id;
    std::string locationId;
    std::string videoUrl;
    std::string actionUrl;
};

class XPromoBackend {
public:
    // A counter object with every count 0.
    static constexpr const char* ZERO_COUNTERS = R"({"interstitial": {"impressions": "0", "clicks": "0",
        "ctr": "0"}, "reward": {"impressions": "0", "clicks": "0", "ctr": "0"}})";

    explicit XPromoBackend(TestBackend& backend);
    ~XPromoBackend();
    XPromoBackend(const XPromoBackend&) = delete;
    XPromoBackend& operator=(const XPromoBackend&) = delete;

    // ---- campaigns ----
    void AddCreative(XPromoBackendCreative creative);
    void AddCampaign(XPromoBackendCampaign campaign);
    void SetCurrentLtv(float ltv);
    // A prediction the next "xpromo/predict" answers with.
    void AddPrediction(std::string campaignId, std::string adType, float bid, float modelBid);

    // ---- locations ----
    // `customSettings` is JSON text.
    void AddLocation(std::string id, std::string name, std::string customSettings = "{}");
    void AddLocationAd(XPromoBackendLocationAd ad);

    // ---- files ----
    // Serves `bytes` at "cdn/<name>".
    void AddFile(const std::string& name, std::string bytes);
    // One of the fixture files (tests/support/fixtures/xpromo: "page.html", "still.png", "loop.mp4").
    void AddFixture(const std::string& name);
    [[nodiscard]] static std::string Fixture(const std::string& name);
    // The content host the creatives' stage names are relative to ("https://.../cdn/").
    [[nodiscard]] std::string ContentHost() const;

    // ---- the counter service ----
    // How the service answers a path from now on (after checking the request); by default "read" answers the
    // player with all counts 0, "write" "ok" and "creative-read" the creative with all counts 0.
    void SetCounterReply(const std::string& path, TestBackendReply reply);
    // The JSON bodies received on "read", "write" or "creative-read", oldest first.
    [[nodiscard]] std::vector<std::string> CounterBodies(const std::string& path) const;

    // ---- what the services saw ----
    // Arguments of each "xpromo/predict" request (JSON text), oldest first.
    [[nodiscard]] std::vector<std::string> PredictBodies() const;
    // Every fault found in a request, as "<endpoint>: <what>"; empty when all were well formed.
    [[nodiscard]] std::vector<std::string> Faults() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    TestBackend& m_backend;
};

} // namespace eng::test
