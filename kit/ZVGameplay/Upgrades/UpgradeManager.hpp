// The gameplay kit's upgrades: named upgrades with value curves from their settings and a level each,
// bought one level at a time. This form keeps the levels (in save data once the gameplay kit's bucket
// holds the key, in memory otherwise), the value curve and the upgraded event; costs, offline earnings
// and the upgrade buttons come with the full form. Needs zv_core (Zorvel) and the settings classes.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/VideoRewardButtonSettings.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVGameplay {

// Least form: filled in with upgrades.
class UpgradeManager {
public:
    using UpgradeSettings = ZVGameSettings::GameSettings::GameSettings::UpgradeSettings;
    using VideoRewardButtonSettings = ZVGameSettings::GameSettings::GameSettings::VideoRewardButtonSettings;

    static constexpr const char* UPGRADE_LEVEL_KEY = "upgrade_manager_upgrade";

    UpgradeManager() = delete;

    // Payload: the upgrade's name, after its level rose and was saved.
    static inline eng::Event<const std::string&> UpgradeUpgraded{eng::STATIC_HUB,
                                                                 "UpgradeManager.UpgradeUpgraded"};
    static inline eng::Event<> Configured{eng::STATIC_HUB, "UpgradeManager.Configured"};

    static void Register(std::string_view name, std::shared_ptr<const UpgradeSettings> settings, bool flag);
    static void RegisterOfflineEarnings(std::string_view name,
                                        std::shared_ptr<const UpgradeSettings> settings,
                                        std::shared_ptr<const VideoRewardButtonSettings> buttons, bool flag);
    static void Configure(bool useLocalisedStrings);
    static void UpdateUpgrade(std::string_view name, std::shared_ptr<const UpgradeSettings> settings);
    [[nodiscard]] static bool IsRegistered(std::string_view name);
    [[nodiscard]] static bool IsConfigured();
    // 0 for a name that is not registered.
    [[nodiscard]] static int GetLevel(std::string_view name);
    // The value curve at the level (-1: the current one); 0 without settings.
    [[nodiscard]] static float GetValue(std::string_view name, int level = -1);
    // Raises the level by one (up to a capped maximum), saves it and raises UpgradeUpgraded; false when
    // the upgrade is not registered or at its cap.
    static bool Upgrade(std::string_view name);

private:
    struct Entry {
        std::shared_ptr<const UpgradeSettings> settings;
        int level = 0;
    };
    static std::map<std::string, Entry, std::less<>>& Entries();
};

} // namespace ZVGameplay
