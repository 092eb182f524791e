// Requests per second through the backend client's queue against the same requests sent with plain
// libcurl. Both sides talk HTTPS to the local test backend (its throw-away CA trusted), put all N distinct
// signed GET requests in flight at once, and count a request done when its whole answer is in.
//
// The queue side: N requests queued on a started Server, then engine frames run back to back on a
// virtual clock, each frame advancing it by the queue's refresh period, so the queue check that sends
// comes in the frame right after the requests were queued, not half a real second later. So the figure
// is the cost of the stack (queueing, signing, the frame loop polling the HTTP client, the answer's two
// decodes on task threads, record parsing, delivery), not of the ticker's period.
// The plain side: the same signed URLs, one easy handle each on one multi handle with the same TLS
// settings, driven by curl_multi_perform and curl_multi_poll until every transfer ended; bodies are only
// collected.
//
// Samples alternate the two sides (order swapping each round) so load drift hits both alike; printed
// are medians and the median of the per-round ratios.

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/AuthDetails.hpp"
#include "kit/ZVServer/Server/Request.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestBackend.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZVServer::Server::AuthDetails;
using ZVServer::Server::Request;
using ZVServer::Server::Server;
using Clock = std::chrono::steady_clock;

constexpr const char* ENDPOINT = "inventory";
constexpr std::int64_t EPOCH_MS = 1'700'000'000'000;
constexpr int WARM_UP_ROUNDS = 2;
constexpr int ROUNDS = 9;
const int REQUEST_COUNTS[] = {50, 200};
// A side that has not finished by then failed (a hung backend must not hang the benchmark).
constexpr auto ROUND_LIMIT = std::chrono::seconds(60);

// A small answer as the backend sends it for an item fetch: two records and their order.
constexpr const char* ANSWER_RESOURCES =
    R"({"hits": {"i1": {"object_type": "player", "object_id": "i1", "country": "GB", "reinstall": false},)"
    R"( "i2": {"object_type": "player", "object_id": "i2", "country": "DE", "reinstall": true}},)"
    R"( "order": ["i1", "i2"]})";

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-queue-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] bool Ok() const { return !m_path.empty(); }
    [[nodiscard]] fs::path Sub(const std::string& name) const {
        fs::create_directories(m_path / name);
        return m_path / name;
    }

private:
    fs::path m_path;
};

std::shared_ptr<Request> MakeRequest(int round, int index) {
    auto request = std::make_shared<Request>();
    request->method = "GET";
    request->endpoint = ENDPOINT;
    request->requestData.args.Set("round", round);
    request->requestData.args.Set("item", index);
    request->requestData.args.Set("limit", 100);
    return request;
}

// A fresh client state per round: its own data folder, engine and server, signed in as the backend's
// player. Made and torn down outside the timed part.
class QueueSide {
public:
    QueueSide(const eng::test::TestBackend& backend, const eng::test::TestBackendPlayer& player,
              const fs::path& dataDir, const fs::path& assetsDir) {
        eng::ResetAllStatics();
        eng::Folders::SetDataDir(dataDir.string());
        eng::Preferences::Reset();
        eng::Resources::SetAssetsRoot(assetsDir.string());
        eng::Device::Edit(
            [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
        eng::EngineOptions options;
        options.epochMs = EPOCH_MS;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        ZVServer::Server::ServerEnvironment::SetLiveBaseURL(backend.BaseUrl());
        ZVServer::Server::ServerEnvironment::SetTestBaseURL(backend.BaseUrl());
        HTTP::WebClient::Current()->SetCaFile(backend.CaFile());
        m_server = std::make_unique<Server>();
        m_server->Initialise(nullptr);
        m_server->GetAuthPlayer().authPlayerId = player.id;
        m_server->GetAuthPlayer().authCreationKey = player.creationKey;
        // Start-up work (the routine host, the first queue wait) happens before the clock starts.
        m_engine->RunFrame(Server::QUEUE_REFRESH_TIME);
    }
    ~QueueSide() {
        m_server.reset();
        m_engine.reset();
        eng::Preferences::Reset();
        eng::Resources::Reset();
        eng::Folders::Reset();
        eng::ResetAllStatics();
    }
    QueueSide(const QueueSide&) = delete;
    QueueSide& operator=(const QueueSide&) = delete;

    // The URLs the queue sends for these requests (signed with this side's credentials).
    [[nodiscard]] std::vector<std::string> SignedUrls(int round, int count) {
        AuthDetails auth = m_server->GetAuthPlayer();
        std::vector<std::string> urls;
        for (int i = 0; i < count; ++i) {
            const std::shared_ptr<Request> request = MakeRequest(round, i);
            const std::string url = Server::BuildAuthURL(m_server->GetBaseURI(), *request);
            const std::optional<ZVCore::Hashtable> payload = auth.GeneratePayload(*request, url);
            urls.push_back(payload ? url + "?" + AuthDetails::ToQueryString(*payload) : url);
        }
        return urls;
    }

    // Seconds from queueing the first request to the last answer's delivery; none when some request
    // failed or the round ran out of time.
    std::optional<double> Run(int round, int count) {
        int finished = 0;
        int failed = 0;
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i) {
            m_server->QueueRequest(
                MakeRequest(round, i), "", [&failed](const ZVCore::Hashtable&) { ++failed; },
                [&finished](const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>&) { ++finished; },
                nullptr, 0, -1.0f);
        }
        while (finished + failed < count) {
            if (Clock::now() - start > ROUND_LIMIT) return std::nullopt;
            m_engine->RunFrame(Server::QUEUE_REFRESH_TIME);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (failed > 0) return std::nullopt;
        return seconds;
    }

private:
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<Server> m_server;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Seconds until every URL's answer is in, all in flight at once; none when one failed.
std::optional<double> RunPlainCurl(const std::vector<std::string>& urls, const std::string& caFile) {
    const auto start = Clock::now();
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easies;
    std::vector<std::string> bodies(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[i]);
        curl_multi_add_handle(multi, easy);
        easies.push_back(easy);
    }
    bool ok = true;
    int running = static_cast<int>(urls.size());
    while (running > 0) {
        if (Clock::now() - start > ROUND_LIMIT) {
            ok = false;
            break;
        }
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            if (message->data.result != CURLE_OK || status != 200) ok = false;
        }
        if (running > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (CURL* easy : easies) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi);
    for (const std::string& body : bodies)
        ok = ok && !body.empty();
    if (!ok) return std::nullopt;
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Measured {
    std::optional<double> queue;
    std::optional<double> plain;
};

Measured MeasureRound(const eng::test::TestBackend& backend, const eng::test::TestBackendPlayer& player,
                      const ScratchFolder& scratch, int round, int count, bool queueFirst) {
    Measured measured;
    const fs::path data = scratch.Sub("data-" + std::to_string(round));
    QueueSide side(backend, player, data, scratch.Sub("assets"));
    const std::vector<std::string> urls = side.SignedUrls(round, count);
    if (queueFirst) {
        measured.queue = side.Run(round, count);
        measured.plain = RunPlainCurl(urls, backend.CaFile());
    } else {
        measured.plain = RunPlainCurl(urls, backend.CaFile());
        measured.queue = side.Run(round, count);
    }
    return measured;
}

} // namespace

int main() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
    ScratchFolder scratch;
    std::unique_ptr<eng::test::TestBackend> backend = eng::test::TestBackend::Start();
    if (!scratch.Ok() || !backend) {
        std::fprintf(stderr, "cannot start the test backend\n");
        return 1;
    }
    backend->Script("GET", ENDPOINT, eng::test::TestBackendReply::Resources(ANSWER_RESOURCES));
    const eng::test::TestBackendPlayer player = backend->AddPlayer("bench-player");

    std::printf("signed GETs over HTTPS to the local test backend, all in flight at once; %d rounds per N,\n"
                "sides alternating; the queue runs frames back to back, each advancing the virtual clock by\n"
                "the %.1f s queue period\n",
                ROUNDS, static_cast<double>(Server::QUEUE_REFRESH_TIME));
    std::printf("%6s %12s %12s %10s %10s %8s\n", "N", "queue req/s", "curl req/s", "queue ms", "curl ms",
                "ratio");
    int round = 0;
    bool allOk = true;
    for (const int count : REQUEST_COUNTS) {
        for (int i = 0; i < WARM_UP_ROUNDS; ++i)
            MeasureRound(*backend, player, scratch, ++round, count, i % 2 == 0);
        std::vector<double> queueTimes, plainTimes, ratios;
        for (int i = 0; i < ROUNDS; ++i) {
            const Measured m = MeasureRound(*backend, player, scratch, ++round, count, i % 2 == 0);
            if (!m.queue || !m.plain) {
                std::fprintf(stderr, "N=%d round %d: %s failed\n", count, i, !m.queue ? "queue" : "curl");
                allOk = false;
                continue;
            }
            queueTimes.push_back(*m.queue);
            plainTimes.push_back(*m.plain);
            ratios.push_back(*m.queue / *m.plain);
        }
        if (ratios.empty()) continue;
        const double queueSeconds = Median(queueTimes);
        const double plainSeconds = Median(plainTimes);
        std::printf("%6d %12.0f %12.0f %10.1f %10.1f %7.2fx\n", count, count / queueSeconds,
                    count / plainSeconds, queueSeconds * 1e3, plainSeconds * 1e3, Median(ratios));
    }
    std::printf("ratio: queue time / plain curl time (median of per-round ratios)\n");
    backend.reset();
    curl_global_cleanup();
    return allOk ? 0 : 1;
}
