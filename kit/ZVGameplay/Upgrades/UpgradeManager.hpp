// The gameplay kit's upgrades: named upgrades, each with cost and value curves and a level cap from the
// remote settings and a saved level, bought one level at a time; one of them may be the offline-earnings
// upgrade, whose popup pays for the time the player was away. A process-wide registry (static), reset
// between tests. Main thread only. Needs zv_core (Zorvel, popups, events) and the settings classes.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeData.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ZVGameplay {

class UpgradeManager {
public:
    using UpgradeSettings = ZVGameSettings::GameSettings::GameSettings::UpgradeSettings;
    using VideoRewardButtonSettings = ZVGameSettings::GameSettings::GameSettings::VideoRewardButtonSettings;

    static constexpr const char* UPGRADE_LEVEL_KEY = "upgrade_manager_upgrade";
    static constexpr const char* WHILE_AWAY_TIME_STAMP_KEY = "while_away_time_stamp";
    static constexpr const char* OFFLINE_POPUP_PATH = "Prefabs/Popups/OfflineEarningsPopUp";
    // Seconds; the window of an offline upgrade set up by hand.
    static constexpr float MIN_TIME_AWAY = 60.0f;
    static constexpr float MAX_TIME_AWAY = 7200.0f;

    UpgradeManager() = delete;

    // Payload: the upgrade's name, after its level rose and was saved.
    static inline eng::Event<const std::string&> UpgradeUpgraded{eng::STATIC_HUB,
                                                                 "UpgradeManager.UpgradeUpgraded"};
    static inline eng::Event<> Configured{eng::STATIC_HUB, "UpgradeManager.Configured"};

    // A second registration of a name is refused (logged). The level is the saved one, else the default.
    static void Register(std::string_view name, std::shared_ptr<const UpgradeSettings> settings,
                         int defaultLevel = 0);
    static void Register(std::string_view name, UpgradeData data, int defaultLevel = 0);
    // The window comes from the settings ("minTimeAway"/"maxTimeAway", ms, used in whole seconds); a
    // negative one is logged and the defaults are used.
    static void RegisterOfflineEarnings(std::string_view name,
                                        std::shared_ptr<const UpgradeSettings> settings,
                                        std::shared_ptr<const VideoRewardButtonSettings> buttons,
                                        int defaultLevel = 0);
    static void RegisterOfflineEarnings(std::string_view name, UpgradeData data, int defaultLevel = 0);
    // New curves for a registered upgrade; its level and the offline window stay.
    static void UpdateUpgrade(std::string_view name, std::shared_ptr<const UpgradeSettings> settings);
    // Marks the registry ready, checks offline earnings, raises Configured and from then on keeps the
    // time-away stamp on every pause and checks again on every resume.
    static void Configure(bool useLocalisedStrings);

    // Level + 1, saved; raises UpgradeUpgraded and posts the progression event. Takes no money and does
    // not check the cap (the caller does). False for a name that is not registered (logged).
    static bool Upgrade(std::string_view name, bool videoReward = false);
    // The stamp the next time away is counted from: now.
    static void ResetOfflineTime();
    // Pause saves the stamp, resume checks offline earnings (Configure subscribes these to the app).
    static void OnApplicationPause(bool paused);
    // Opens the offline popup when the player was away longer than the window's minimum.
    static void CheckOfflineEarnings();

    [[nodiscard]] static bool IsRegistered(std::string_view name);
    [[nodiscard]] static bool IsConfigured();
    [[nodiscard]] static bool Localised();
    // For the queries: a negative level means the current one; an unknown name logs and gives 0/empty.
    [[nodiscard]] static int GetLevel(std::string_view name);
    [[nodiscard]] static std::int64_t GetCost(std::string_view name, int level = -1);
    // Capped by an internal cap.
    [[nodiscard]] static float GetValue(std::string_view name, int level = -1);
    [[nodiscard]] static std::string GetCostFormatted(std::string_view name, int level,
                                                      std::string_view format);
    // The uncapped value in the benefit format.
    [[nodiscard]] static std::string GetValueFormatted(std::string_view name, int level = -1);
    [[nodiscard]] static std::string GetName(std::string_view name);
    [[nodiscard]] static int GetOrder(std::string_view name);
    [[nodiscard]] static bool IsAtLevelCap(std::string_view name, int level = -1);
    [[nodiscard]] static std::string GetCostAdLocation(std::string_view name);
    [[nodiscard]] static int GetCantAffordVideoRewardTarget(std::string_view name);
    [[nodiscard]] static bool GetAdPersists(std::string_view name);
    [[nodiscard]] static int GetGamesPlayedThisBootForVideoReward(std::string_view name);
    [[nodiscard]] static int GetAttemptsWhilstAvailableBeforeUpgradeHint(std::string_view name);
    [[nodiscard]] static int GetFreeUpgradeAfterUpgradingChance(std::string_view name);
    [[nodiscard]] static bool GetFreeUpgradeAfterUpgrading(std::string_view name);
    [[nodiscard]] static const std::string& GetLastUpgradeType();
    // Clears the last upgrade when it is `type`.
    static void LastUpgradePurchasedForVideo(std::string_view type);
    // The offline window in seconds.
    [[nodiscard]] static float GetMinTimeAway();
    [[nodiscard]] static float GetMaxTimeAway();

    // One registered upgrade (defined with the registry).
    struct Entry;

private:
    [[nodiscard]] static const Entry* Find(std::string_view name);
};

} // namespace ZVGameplay
