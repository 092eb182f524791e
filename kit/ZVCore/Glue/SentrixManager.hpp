// Glue to the analytics and crash-reporting SDK: once the backend's player arrived and the SDK's
// dependency check succeeded (answered on a worker thread, handled on the main thread), crash reports
// carry the player, custom keys (ad type, time since start-up, background, waterfall status, sessions,
// device, level and stage) refreshed on ad and level events, pause and every second; log lines and
// non-fatal exceptions are recorded, and every paid ad impression goes to the SDK as "ad_impression".
// Before that, and for the whole run after a failed check, all of it is dropped. Main thread; needs the
// SDK simulator, the core facade and the glue feeds.
#pragma once

#include "engine/events/StaticRegistry.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCore {

// Sends each paid impression to the SDK as "ad_impression".
class SentrixRevenueImpression {
public:
    void OnMediatorRevenuePaid(const RevenueImpression& impression);
};

class SentrixManager {
public:
    static constexpr std::string_view CURRENT_AD_TYPE = "current_ad_type";
    static constexpr std::string_view TIME_SINCE_STARTUP = "time_since_start_up";
    static constexpr std::string_view APP_IN_BACKGROUND = "app_in_background";
    static constexpr std::string_view WATERFALL_STATUS = "waterfall_status";
    static constexpr std::string_view APP_SESSION_ID = "app_session_id";
    static constexpr std::string_view GAME_SESSION_ID = "game_session_id";
    static constexpr std::string_view DEVICE_ID = "device_id";
    static constexpr std::string_view LEVEL = "level";
    static constexpr std::string_view STAGE = "stage";

    // Runs the engine at the display's refresh rate and listens for the player and the ad and level events.
    SentrixManager();
    ~SentrixManager();
    SentrixManager(const SentrixManager&) = delete;
    SentrixManager& operator=(const SentrixManager&) = delete;

    void DoOnApplicationPause(bool paused);
    void SetKeysAndValues();

    // Both are dropped until crash reporting is initialised.
    static void LogMessage(std::string_view text);
    static void LogException(const std::exception& exception);
    // An analytics event of the SDK without parameters (dropped until initialised).
    static void LogEvent(std::string_view name);
    [[nodiscard]] static bool IsInitialised() noexcept { return s_isInitialised; }

    [[nodiscard]] const std::string& GetCurrentAdType() const noexcept { return m_currentAdType; }

private:
    using Self = std::weak_ptr<SentrixManager*>;

    void OnInitialiseSentrix(const std::string& playerId);
    void InitialiseCrashReports(const std::string& playerId);
    void AdBreadcrumb(std::string adType, std::string line);
    void HandleLevelCompleted();
    static eng::Routine TimeSinceStartRoutine(Self self, float interval);

    static bool s_isInitialised;
    static const eng::ResetHookId s_resetHook;

    SentrixRevenueImpression m_sentrixRevenueImpression;
    std::string m_currentAdType = "None";
    bool m_isApplicationPaused = false;
    float m_timeSinceStartUpdateInterval = 1.0f;
    bool m_checkAsked = false;
    eng::RoutineHandle m_routine;
    std::vector<std::function<void()>> m_unsubscribe;
    std::shared_ptr<SentrixManager*> m_self;
};

} // namespace ZVCore
