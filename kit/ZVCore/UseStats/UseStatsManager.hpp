// Counters and clocks of boots, sessions, plays, foreground, gameplay and ad time that other modules pace
// themselves by, and the three low-end device tests. Needs SaveDataManager, the core event hubs, TimeUtils
// and eng_events. The events it hears from the areas above the core (stage start and end, settings
// updates) are linked in by the start-up component through Listen().
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Time/DateTime.hpp"
#include "kit/ZVCore/UseStats/TimeEvent.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZVCore {

class SaveDataManager;
class BandwidthTest;
class FramerateTest;
class MemoryInfoTest;

class UseStatsManager {
public:
    static constexpr std::string_view NO_LEVEL_CLIENT_ID = "NONE";
    // The full-screen ad types use statistics tells apart.
    static constexpr int AD_TYPE_INTERSTITIAL = 1;
    static constexpr int AD_TYPE_REWARD = 2;

    // Raised with each full-screen ad's display time (ms).
    static eng::Event<std::int64_t> OnAdDisplayedDurationEvent;
    static void SendAdDisplayedDurationEvent(std::int64_t adWatchedTime);

    UseStatsManager();
    // Drops every subscription it made.
    ~UseStatsManager();
    UseStatsManager(const UseStatsManager&) = delete;
    UseStatsManager& operator=(const UseStatsManager&) = delete;

    // Start-up: counts the boot and the version. Only the first call does anything; null does nothing.
    void Initialise(SaveDataManager* saveDataManager);
    void DoOnApplicationPause(bool paused);
    void DoOnApplicationPauseCompleted(bool pause);
    // Resets the session figures when the analytics session changed since gameplay time was banked.
    bool CheckSessionIDChanged();
    // Where the analytics session id comes from (the analytics area, above the core); "" without one.
    void SetSessionIDSource(std::function<std::string()> source) { m_sessionIDSource = std::move(source); }

    // Keeps `handler` subscribed to `event` for as long as this manager lives.
    template <class... Args, class Handler> void Listen(eng::Event<Args...>& event, Handler handler) {
        const eng::EventToken token = event.Subscribe(std::function<void(Args...)>(std::move(handler)));
        m_unsubscribers.push_back([&event, token] { event.Unsubscribe(token); });
    }

    // What the linked events and the settings deliver.
    void HandleFullscreenAdStarted(const std::string& providerName);
    void HandleFullscreenAdFinished(int adType);
    void HandleGameStageStarted();
    void HandleGameStageEnded();
    void HandleGameSettingsUpdated(bool enableLowEndDeviceSupportTest);

    void RecordANewPlay();

    [[nodiscard]] std::int32_t GetNumberOfBoots() const;
    [[nodiscard]] std::int32_t GetNumberOfBootsThisVersion() const;
    [[nodiscard]] std::int32_t GetNumberOfSessions() const;
    [[nodiscard]] std::int32_t GetNumberOfSessionsThisVersion() const;
    [[nodiscard]] std::int32_t GetTotalNumberOfPlays() const;
    [[nodiscard]] std::int32_t GetInterstitialsWatched() const;
    [[nodiscard]] std::int64_t GetInstallTime() const;
    [[nodiscard]] std::int64_t GetLastSessionFinishedTimeStamp() const;
    [[nodiscard]] std::int64_t GetTimeSinceInstallTime() const;
    [[nodiscard]] DateTime DateTimeSinceInstall() const;
    [[nodiscard]] std::int32_t NumberOfDaysSinceInstall() const;
    [[nodiscard]] std::int32_t NumberOfDaysSinceInstallIgnoringTime() const;
    [[nodiscard]] bool GetHasBeenUpdated() const;
    [[nodiscard]] std::int64_t GetAccumulativeSessionTime() const;
    [[nodiscard]] std::int64_t GetAccumulativeSessionTimeSeconds() const;
    [[nodiscard]] std::int64_t GetSessionStartTime() const noexcept { return m_sessionStartTime; }
    [[nodiscard]] std::int64_t GetTimeSinceSessionStartTime() const;
    // Banked gameplay time plus the running stretch (none runs in the background or during an ad).
    [[nodiscard]] std::int64_t GetSessionGameplayDuration() const;
    [[nodiscard]] std::int64_t GetTotalSessionDuration() const;
    [[nodiscard]] std::int64_t GetSessionAdWatchedDuration() const noexcept {
        return m_currentSessionAdWatchedDuration;
    }
    [[nodiscard]] std::int64_t GetSessionInterstitialAdWatchedDuration() const noexcept {
        return m_sessionInterstitialAdWatchedDuration;
    }
    [[nodiscard]] std::int64_t GetSessionRewardAdWatchedDuration() const noexcept {
        return m_sessionRewardAdWatchedDuration;
    }
    [[nodiscard]] const std::vector<TimeEvent>& GetEventsTimeline() const noexcept {
        return m_eventsTimeline;
    }
    [[nodiscard]] std::int32_t GetNumberOfPlaysThisBoot() const noexcept { return m_gamesPlayedThisBoot; }

    // Results of the device tests; 0 until measured (and before Initialise).
    [[nodiscard]] float GetDownloadSpeed() const;
    [[nodiscard]] float GetAverageFPSPerStage() const;
    [[nodiscard]] std::int32_t GetAvailableDiskSpaceInMB() const;
    [[nodiscard]] std::int32_t GetAvailableRAMSpaceInMB() const;
    // The tests themselves; null before Initialise.
    [[nodiscard]] BandwidthTest* GetBandwidthTest() const noexcept { return m_bandwidthTest.get(); }
    [[nodiscard]] FramerateTest* GetFramerateTest() const noexcept { return m_framerateTest.get(); }
    [[nodiscard]] MemoryInfoTest* GetMemoryInfoTest() const noexcept { return m_memoryInfoTest.get(); }

    // The level being played and its attempts; the level progress keeps them.
    std::string LevelClientId = std::string(NO_LEVEL_CLIENT_ID);
    std::int32_t LevelAttemptCount = -1;

    [[nodiscard]] std::string GetLevelClientIDFromBucket() const;
    [[nodiscard]] std::int32_t GetLevelAttemptCount(std::string_view levelClientID) const;
    // Nothing is saved.
    void SetLevelClientID(std::string_view levelClientId);
    void SaveGameSessionValues(std::string_view levelClientID, std::int32_t levelAttempt);
    void SetupGameSessionValues();

private:
    [[nodiscard]] std::string CurrentSessionID() const;
    void BankGameplayTime(std::int64_t now);
    void AddToInt(std::string_view key, std::int32_t amount);
    [[nodiscard]] std::int32_t ReadInt(std::string_view key, std::int32_t defaultValue) const;
    [[nodiscard]] std::int64_t ReadLong(std::string_view key) const;
    void SubscribeAdEvents();

    SaveDataManager* m_saveDataManager = nullptr;
    std::int32_t m_gamesPlayedThisBoot = 0;
    std::vector<TimeEvent> m_eventsTimeline;
    std::unique_ptr<BandwidthTest> m_bandwidthTest;
    std::unique_ptr<FramerateTest> m_framerateTest;
    std::unique_ptr<MemoryInfoTest> m_memoryInfoTest;
    std::string m_currentSessionID;
    std::int64_t m_sessionStartTime = 0;
    std::int64_t m_adStartedTime = 0;
    std::int64_t m_pauseStartTime = 0;
    std::int64_t m_gameplayResumeTimeStamp = 0;
    std::int64_t m_lastUpdatedSessionGameplayDuration = 0;
    std::int64_t m_currentSessionAdWatchedDuration = 0;
    std::int64_t m_sessionInterstitialAdWatchedDuration = 0;
    std::int64_t m_sessionRewardAdWatchedDuration = 0;
    bool m_paused = false;
    bool m_adStarted = false;
    // Whether the current stay in the background began outside an ad (so it is a timeline pause).
    bool m_pauseBeganOutsideAd = false;
    std::function<std::string()> m_sessionIDSource;
    std::vector<std::function<void()>> m_unsubscribers;
};

} // namespace ZVCore
