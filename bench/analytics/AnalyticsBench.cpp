// 10,000 analytics events through the analytics manager to the local test collector, against posting the
// same events' JSON to the same collector with plain libcurl. Both sides talk HTTPS to the collector (its
// throw-away CA trusted) and post batches of BATCH events one after the other.
//
// The manager side: events are made and handed to the manager through the facade, BATCH per engine frame
// (typing, common parameters, batching, the batch written to the disk pages and save data, the post through
// the backend request queue), frames running back to back on a virtual clock that advances by the queue's
// refresh period each frame; timed until the collector has taken every event and the last post finished.
// The time spent in the event calls themselves is the main-thread cost per event.
// The plain side: the bodies the collector received from the manager side, posted in the same batches
// with one libcurl easy handle (kept-alive connection), each post waiting for its answer.
//
// Rounds alternate the two sides; printed are medians and the median of the per-round ratios.

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVAnalytics/Analytics/FirehoseProvider.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "tests/support/TestCollector.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace P = ZVAnalytics::Analytics::AnalyticParameterTypes;
using Clock = std::chrono::steady_clock;

constexpr int EVENT_COUNT = 10000;
constexpr int BATCH = 100;
constexpr int WARM_UP_ROUNDS = 1;
constexpr int ROUNDS = 5;
constexpr std::int64_t EPOCH_MS = 1'700'000'000'000;
constexpr auto ROUND_LIMIT = std::chrono::seconds(120);

// A level-progress-sized event with an id.
class BenchEvent final : public ZVAnalytics::Analytics::ClosedSchema {
public:
    explicit BenchEvent(int id) : ClosedSchema("game_level_progress") {
        SetDictValue<P::AppActionID>("bench-" + std::to_string(id));
        SetDictValue<P::GameLevelValue>(id % 40);
        SetDictValue<P::GameStageValue>(id % 5);
        SetDictValue<P::GameStageContext>(std::string("complete"));
        SetDictValue<P::AppPlayTime>(std::int64_t{61234});
        SetDictValue<P::AppFrameRate>(59.5f);
    }
};

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-analytics-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

struct SettingsDelegate : ZVGameSettings::GameSettingsManager::IDelegate {
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
        return document;
    }
};

struct ManagerResult {
    double seconds = 0.0;
    double callSeconds = 0.0;
    bool ok = false;
};

// A fresh kit per round (made and torn down outside the timed part).
ManagerResult RunManager(eng::test::TestCollector& collector, const fs::path& dataDir) {
    eng::ResetAllStatics();
    eng::Folders::SetDataDir(dataDir.string());
    eng::Preferences::Reset();
    eng::Device::Edit(
        [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
    ManagerResult result;
    {
        eng::EngineOptions options;
        options.epochMs = EPOCH_MS;
        eng::Engine engine(std::move(options));
        ZVCore::SdkSettings::Set(ZVCore::SdkSettings::ANALYTICS_FALLBACK_COLLECTOR_URL, collector.Url());
        HTTP::WebClient::Current()->SetCaFile(collector.CaFile());
        ZVCore::NTPServerTimeManager ntp;
        ntp.SetTime(ZVCore::DateTime(std::chrono::milliseconds(EPOCH_MS)));
        ZVCore::SaveDataManager saveData;
        if (!saveData.Initialise(nullptr)) return result;
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
        ZVServer::Server::Server server;
        server.Initialise(nullptr);
        ZVCore::Umbrella::InitialiseServerUmbrella(&server, nullptr, nullptr);
        SettingsDelegate delegate;
        delegate.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        delegate.document->firehoseSettings =
            std::make_shared<ZVGameSettings::GameSettings::FirehoseSettings>();
        delegate.document->firehoseSettings->enabled = true;
        delegate.document->firehoseSettings->countToSend = BATCH;
        ZVGameSettings::GameSettingsManager settings;
        settings.Initialise(&delegate);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);
        // Frames advance the clock by the queue's period, far faster than real time: no time-out here.
        ZVAnalytics::Analytics::FirehoseProvider::SetPostTimeoutSeconds(1e9f);
        ZVAnalytics::Analytics::AnalyticsManager analytics;
        analytics.Initialize();
        ZVCore::Umbrella::InitialiseAnalyticsUmbrella(&analytics);
        engine.RunFrame(ZVServer::Server::Server::QUEUE_REFRESH_TIME);
        const std::size_t before = collector.Events().size();
        ZVCore::Umbrella::AnalyticsAccess& access = *ZVCore::Umbrella::Analytics();
        ZVAnalytics::Analytics::FirehoseProvider& firehose = *analytics.GetFirehoseProvider();

        const auto start = Clock::now();
        Clock::duration calls{};
        int made = 0;
        while (true) {
            if (made < EVENT_COUNT) {
                const auto callStart = Clock::now();
                for (int i = 0; i < BATCH && made < EVENT_COUNT; ++i)
                    access.AddEvent(std::make_shared<BenchEvent>(made++));
                // The install event came first, so the last event of a whole batch waits: flushed.
                if (made == EVENT_COUNT) access.FlushSession();
                calls += Clock::now() - callStart;
            } else if (!firehose.IsPostInFlight() && firehose.GetLocalStorage().GetNumPages() == 0 &&
                       firehose.GetEventCache().empty()) {
                break;
            }
            if (Clock::now() - start > ROUND_LIMIT) return result;
            engine.RunFrame(ZVServer::Server::Server::QUEUE_REFRESH_TIME);
        }
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        result.callSeconds = std::chrono::duration<double>(calls).count();
        result.ok = collector.Events().size() >= before + EVENT_COUNT;
    }
    eng::Preferences::Reset();
    eng::Folders::Reset();
    eng::ResetAllStatics();
    return result;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

std::optional<double> RunPlainCurl(const std::vector<std::string>& bodies, const std::string& url,
                                   const std::string& caFile) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    const auto start = Clock::now();
    bool ok = true;
    for (const std::string& body : bodies) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        long status = 0;
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK || status != 200) {
            std::fprintf(stderr, "bench_analytics: plain post: %s, status %ld\n", curl_easy_strerror(code),
                         status);
            ok = false;
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    if (!ok) return std::nullopt;
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
    ScratchFolder scratch;
    std::unique_ptr<eng::test::TestCollector> collector = eng::test::TestCollector::Start();
    if (scratch.Path().empty() || !collector) {
        std::fprintf(stderr, "bench_analytics: no scratch folder or collector\n");
        return 1;
    }
    std::printf("bench_analytics: %d events, batches of %d, HTTPS to a local collector\n", EVENT_COUNT,
                BATCH);
    std::vector<double> managerSeconds;
    std::vector<double> plainSeconds;
    std::vector<double> ratios;
    std::vector<double> perEventMicros;
    for (int round = 0; round < WARM_UP_ROUNDS + ROUNDS; ++round) {
        const fs::path dir = scratch.Path() / ("round-" + std::to_string(round));
        fs::create_directories(dir);
        const std::size_t before = collector->Events().size();
        const ManagerResult manager = RunManager(*collector, dir);
        if (!manager.ok) {
            std::fprintf(stderr, "bench_analytics: the manager side did not deliver every event\n");
            return 1;
        }
        // The same events' JSON, in the same batches.
        const std::vector<std::string> events = collector->Events();
        std::vector<std::string> bodies;
        for (std::size_t index = before; index < events.size(); index += BATCH) {
            std::string body;
            for (std::size_t i = index; i < std::min(events.size(), index + BATCH); ++i)
                body += events[i];
            bodies.push_back(std::move(body));
        }
        const std::optional<double> plain = RunPlainCurl(bodies, collector->Url(), collector->CaFile());
        if (!plain) {
            std::fprintf(stderr, "bench_analytics: a plain post failed\n");
            return 1;
        }
        if (round < WARM_UP_ROUNDS) continue;
        managerSeconds.push_back(manager.seconds);
        plainSeconds.push_back(*plain);
        ratios.push_back(manager.seconds / *plain);
        perEventMicros.push_back(manager.callSeconds * 1e6 / EVENT_COUNT);
    }
    std::printf("manager: %.3f s (%.0f events/s)   plain libcurl: %.3f s (%.0f events/s)\n",
                Median(managerSeconds), EVENT_COUNT / Median(managerSeconds), Median(plainSeconds),
                EVENT_COUNT / Median(plainSeconds));
    std::printf(
        "ratio manager/plain: %.2fx (aim <= 1.5x)   main-thread cost per event: %.1f us (aim < 20 us)\n",
        Median(ratios), Median(perEventMicros));
    collector.reset();
    curl_global_cleanup();
    return 0;
}
