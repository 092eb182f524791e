// The attribution SDK's custom events: levels reached, ad views and clicks, minutes of play (with an idle
// reset) and ad revenue thresholds in cents, each only when the settings enable it; and the ad revenue
// handed to the SDK's revenue companion. Its counts start empty in every run. Main thread; needs the SDK
// simulator, the core facade (input, ad showing) and the settings.
#pragma once

#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVAttribution {

class AttrivoEventsManager {
public:
    using Parameters = std::map<std::string, std::string>;

    static constexpr std::string_view INTERSTITIAL_TYPE_NAME = "interstitial";
    static constexpr std::string_view REWARD_TYPE_NAME = "reward";
    static constexpr std::string_view ATTRIVO_AD_TYPE_PARAM = "af_adrev_ad_type";
    static constexpr std::string_view ATTRIVO_AD_CLICK_EVENT = "af_ad_click";
    static constexpr std::string_view ATTRIVO_AD_VIEW_EVENT = "af_ad_view";
    static constexpr std::string_view PLACEHOLDER = "{0}";
    static constexpr int MINUTE_LENGTH_SECONDS = 60;
    static constexpr int DEFAULT_IDLE_THRESHOLD = 20;
    static constexpr std::string_view X_MINS_GAMEPLAY = "af_{0}mins_gameplay";
    static constexpr std::string_view X_LEVEL_ACHIEVED = "af_level{0}_completed";
    static constexpr std::string_view X_C_ADS = "af_{0}c_ads";

    explicit AttrivoEventsManager(bool canLogAdRevenue);
    ~AttrivoEventsManager();
    AttrivoEventsManager(const AttrivoEventsManager&) = delete;
    AttrivoEventsManager& operator=(const AttrivoEventsManager&) = delete;

    // Sent only when the settings have an enabled entry of that name; a "{0}" name once per value.
    void SendAttrivoEvent(std::string_view eventName, const std::optional<Parameters>& parameters, int value);
    void SendLevelAchievedEvent(int level, std::optional<float> score);
    void HandleLevelAchievedEvent();
    void DoOnApplicationPause(bool paused);
    void OnMediatorRevenuePaidEvent(const ZVCore::RevenueImpression& impression);

    [[nodiscard]] int GetGameplayTime() const noexcept { return m_gameplayTime; }
    [[nodiscard]] double GetTotalRevenue() const noexcept { return m_totalRevenue; }

private:
    using Self = std::weak_ptr<AttrivoEventsManager*>;

    void HandleOnRevenuePaid(const ZVCore::RevenueImpression& impression);
    void LogAttrivoAdRevenue(const ZVCore::RevenueImpression& impression);
    void SendAdEvent(std::string_view eventName, std::string_view type);
    void MinuteTick();
    static eng::Routine MinuteRoutine(Self self);
    static eng::Routine IdleRoutine(Self self, int threshold);

    bool m_canLogAttrivoAdRevenue;
    int m_gameplayTime = 0;
    double m_totalRevenue = 0.0;
    double m_idleTime = 0.0;
    std::vector<std::string> m_completedEvents;
    std::map<int, int> m_monetaryEventsFired;
    std::vector<eng::RoutineHandle> m_routines;
    std::vector<std::function<void()>> m_unsubscribe;
    std::shared_ptr<AttrivoEventsManager*> m_self;
};

} // namespace ZVAttribution
