// One run of the kit's analytics for tests: an engine on virtual time, save data, the backend client's
// queue, a settings document with the posting section, and the analytics manager, all registered with the
// facade and keeping their files in a data folder that several runs of one test share. A run ends either
// as the app quits (save data written) or killed (whatever was not yet written is lost).
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVAnalytics/Analytics/DebugProvider.hpp"
#include "kit/ZVAnalytics/Analytics/FirehoseProvider.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/AnalyticsSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestCollector.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ZVAnalytics::test {

using Analytics::AnalyticsManager;

// How the run's settings document posts.
struct PostingSettings {
    bool present = true;
    bool enabled = true;
    int countToSend = 5;
    bool debugMode = false;
    std::optional<std::string> apiEndPoint{};
};

[[nodiscard]] inline PostingSettings Batches(int countToSend) {
    PostingSettings posting;
    posting.countToSend = countToSend;
    return posting;
}

class AnalyticsRun {
public:
    static constexpr double DT = 1.0 / 30.0;
    static constexpr std::int64_t START_MS = 1'700'000'000'000;

    AnalyticsRun(const std::string& dataDir, const eng::test::TestCollector* collector,
                 PostingSettings posting = {}, bool networkTime = true, std::int64_t epochMs = START_MS)
        : m_statics(dataDir), engine(Options(epochMs)) {
        if (collector) {
            ZVCore::SdkSettings::Set(ZVCore::SdkSettings::ANALYTICS_FALLBACK_COLLECTOR_URL, collector->Url());
            if (HTTP::WebClient* web = HTTP::WebClient::Current()) web->SetCaFile(collector->CaFile());
        }
        if (networkTime) ntp.SetTime(ZVCore::DateTime(std::chrono::milliseconds(epochMs + 5000)));
        EXPECT_TRUE(saveData.Initialise(nullptr));
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
        server.Initialise(nullptr);
        ZVCore::Umbrella::InitialiseServerUmbrella(&server, nullptr, nullptr);
        m_delegate.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        if (posting.present) {
            auto section = std::make_shared<ZVGameSettings::GameSettings::FirehoseSettings>();
            section->enabled = posting.enabled;
            section->countToSend = posting.countToSend;
            section->debugMode = posting.debugMode;
            section->apiEndPoint = posting.apiEndPoint;
            m_delegate.document->firehoseSettings = section;
        }
        settings.Initialise(&m_delegate);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);
        analytics.Initialize();
        ZVCore::Umbrella::InitialiseAnalyticsUmbrella(&analytics);
    }

    // Killed unless Quit ran: nothing more is written.
    ~AnalyticsRun() = default;

    // As the app quits: the flush, then save data written.
    void Quit() {
        analytics.AppSuspendHasBegun(true);
        saveData.DoOnApplicationQuit();
        analytics.DoOnApplicationQuit();
        saveData.DoOnApplicationQuit();
    }

    [[nodiscard]] Analytics::FirehoseProvider* Firehose() const { return analytics.GetFirehoseProvider(); }
    [[nodiscard]] Analytics::DebugProvider* Debug() const { return analytics.GetDebugProvider(); }
    [[nodiscard]] std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> Document() const {
        return m_delegate.document;
    }

    // Frames until `done` holds; posts travel over a real local socket, so this is bounded in real time.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit) return false;
            engine.RunFrame(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Virtual seconds, a millisecond of real time per frame.
    void RunFor(double seconds) {
        for (double ran = 0.0; ran < seconds; ran += DT) {
            engine.RunFrame(DT);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    static eng::EngineOptions Options(std::int64_t epochMs) {
        eng::EngineOptions options;
        options.epochMs = epochMs;
        return options;
    }

    struct SettingsDelegate : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    };

    struct Statics {
        explicit Statics(const std::string& dataDir) {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dataDir);
            eng::Device::Edit([](eng::DeviceProfile& profile) {
                profile.uniqueId = "device-1";
                profile.reachability = eng::Reachability::LocalNetwork;
            });
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    } m_statics;

public:
    eng::Engine engine;
    ZVCore::NTPServerTimeManager ntp;
    ZVCore::SaveDataManager saveData;
    ZVServer::Server::Server server;

private:
    SettingsDelegate m_delegate;

public:
    ZVGameSettings::GameSettingsManager settings;
    AnalyticsManager analytics;
};

} // namespace ZVAnalytics::test
