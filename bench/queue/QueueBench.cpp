// Requests per second through the backend client's queue against the same requests sent with plain
// libcurl. Both sides talk HTTPS to the local test backend (its throw-away CA trusted), send N distinct
// signed GET requests keeping W of them in flight (a new one starts as one ends), and count a request done
// when its whole answer is in. W = N puts all of them in flight at once; past the backend's small accept
// backlog the kernel then drops connection attempts and their one-second retries dominate both sides, so
// the small windows are the ones that show the client's own cost.
//
// The queue side: W requests queued on a started Server, each answer's finished callback queueing the
// next, while engine frames run back to back on a virtual clock, each frame advancing it by the queue's
// refresh period, so the queue check that sends comes in the frame right after a request was queued, not
// half a real second later. So the figure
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
constexpr int REQUEST_COUNT = 200;
const int WINDOWS[] = {1, 4, 16, REQUEST_COUNT};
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

    // Seconds from queueing the first request to the last answer's delivery, `window` in flight; none
    // when some request failed or the round ran out of time.
    std::optional<double> Run(int round, int count, int window) {
        m_round = round;
        m_count = count;
        m_next = m_finished = m_failed = 0;
        const auto start = Clock::now();
        for (int i = 0; i < window && m_next < count; ++i)
            QueueNext();
        while (m_finished + m_failed < count) {
            if (Clock::now() - start > ROUND_LIMIT) return std::nullopt;
            m_engine->RunFrame(Server::QUEUE_REFRESH_TIME);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (m_failed > 0) return std::nullopt;
        return seconds;
    }

private:
    void QueueNext() {
        const int index = m_next++;
        m_server->QueueRequest(
            MakeRequest(m_round, index), "", [this](const ZVCore::Hashtable&) { ++m_failed; },
            [this](const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>&) {
                ++m_finished;
                if (m_next < m_count) QueueNext();
            },
            nullptr, 0, -1.0f);
    }

    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<Server> m_server;
    int m_round = 0;
    int m_count = 0;
    int m_next = 0;
    int m_finished = 0;
    int m_failed = 0;
};

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

CURL* MakeEasy(const std::string& url, const std::string& caFile, std::string& body) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    return easy;
}

// Seconds until every URL's answer is in, `window` in flight; none when one failed.
std::optional<double> RunPlainCurl(const std::vector<std::string>& urls, const std::string& caFile,
                                   int window) {
    const auto start = Clock::now();
    CURLM* multi = curl_multi_init();
    std::vector<std::string> bodies(urls.size());
    std::vector<CURL*> easies;
    std::size_t next = 0;
    std::size_t done = 0;
    auto startNext = [&] {
        easies.push_back(MakeEasy(urls[next], caFile, bodies[next]));
        curl_multi_add_handle(multi, easies.back());
        ++next;
    };
    for (int i = 0; i < window && next < urls.size(); ++i)
        startNext();
    bool ok = true;
    while (done < urls.size()) {
        if (Clock::now() - start > ROUND_LIMIT) {
            ok = false;
            break;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (message->data.result != CURLE_OK || status != 200) ok = false;
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            std::replace(easies.begin(), easies.end(), easy, static_cast<CURL*>(nullptr));
            ++done;
            if (next < urls.size()) startNext();
        }
        if (done < urls.size()) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Only after a time-out are handles left.
    for (CURL* easy : easies) {
        if (!easy) continue;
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
                      const ScratchFolder& scratch, int round, int count, int window, bool queueFirst) {
    Measured measured;
    const fs::path data = scratch.Sub("data-" + std::to_string(round));
    QueueSide side(backend, player, data, scratch.Sub("assets"));
    const std::vector<std::string> urls = side.SignedUrls(round, count);
    if (queueFirst) {
        measured.queue = side.Run(round, count, window);
        measured.plain = RunPlainCurl(urls, backend.CaFile(), window);
    } else {
        measured.plain = RunPlainCurl(urls, backend.CaFile(), window);
        measured.queue = side.Run(round, count, window);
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

    std::printf("%d signed GETs over HTTPS to the local test backend, W in flight; %d rounds per W, sides\n"
                "alternating; the queue runs frames back to back, each advancing the virtual clock by the\n"
                "%.1f s queue period\n",
                REQUEST_COUNT, ROUNDS, static_cast<double>(Server::QUEUE_REFRESH_TIME));
    std::printf("%6s %12s %12s %10s %10s %8s\n", "W", "queue req/s", "curl req/s", "queue ms", "curl ms",
                "ratio");
    int round = 0;
    bool allOk = true;
    for (const int window : WINDOWS) {
        for (int i = 0; i < WARM_UP_ROUNDS; ++i)
            MeasureRound(*backend, player, scratch, ++round, REQUEST_COUNT, window, i % 2 == 0);
        std::vector<double> queueTimes, plainTimes, ratios;
        for (int i = 0; i < ROUNDS; ++i) {
            const Measured m =
                MeasureRound(*backend, player, scratch, ++round, REQUEST_COUNT, window, i % 2 == 0);
            if (!m.queue || !m.plain) {
                std::fprintf(stderr, "W=%d round %d: %s failed\n", window, i, !m.queue ? "queue" : "curl");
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
        std::printf("%6d %12.0f %12.0f %10.1f %10.1f %7.2fx\n", window, REQUEST_COUNT / queueSeconds,
                    REQUEST_COUNT / plainSeconds, queueSeconds * 1e3, plainSeconds * 1e3, Median(ratios));
    }
    std::printf("ratio: queue time / plain curl time (median of per-round ratios)\n");
    backend.reset();
    curl_global_cleanup();
    return allOk ? 0 : 1;
}
