#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <cmath>

namespace ZVGameplay {

namespace {

bool s_configured = false;

} // namespace

std::map<std::string, UpgradeManager::Entry, std::less<>>& UpgradeManager::Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register("UpgradeManager", [] {
        entries.clear();
        s_configured = false;
    });
    return entries;
}

void UpgradeManager::Register(std::string_view name, std::shared_ptr<const UpgradeSettings> settings, bool) {
    Entry& entry = Entries()[std::string(name)];
    entry.settings = std::move(settings);
    entry.level = ZVCore::Zorvel::GetInt(UPGRADE_LEVEL_KEY, entry.level, name);
}

void UpgradeManager::RegisterOfflineEarnings(std::string_view name,
                                             std::shared_ptr<const UpgradeSettings> settings,
                                             std::shared_ptr<const VideoRewardButtonSettings>, bool flag) {
    Register(name, std::move(settings), flag);
}

void UpgradeManager::Configure(bool) {
    (void)Entries();
    s_configured = true;
    Configured.Raise();
}

void UpgradeManager::UpdateUpgrade(std::string_view name, std::shared_ptr<const UpgradeSettings> settings) {
    auto it = Entries().find(name);
    if (it != Entries().end()) it->second.settings = std::move(settings);
}

bool UpgradeManager::IsRegistered(std::string_view name) {
    return Entries().contains(name);
}

bool UpgradeManager::IsConfigured() {
    (void)Entries();
    return s_configured;
}

int UpgradeManager::GetLevel(std::string_view name) {
    auto it = Entries().find(name);
    if (it == Entries().end()) return 0;
    return ZVCore::Zorvel::GetInt(UPGRADE_LEVEL_KEY, it->second.level, name);
}

float UpgradeManager::GetValue(std::string_view name, int level) {
    auto it = Entries().find(name);
    if (it == Entries().end() || !it->second.settings || !it->second.settings->value) return 0.0f;
    if (level < 0) level = GetLevel(name);
    const UpgradeSettings& settings = *it->second.settings;
    // A capped-internal upgrade stops its benefit at the cap.
    if (settings.levelCapSettings && settings.levelCapSettings->isCapped &&
        settings.levelCapSettings->cappedInternal)
        level = std::min(level, settings.levelCapSettings->maxLevel);
    const auto& value = *settings.value;
    const auto l = static_cast<float>(level);
    if (value.exponential) return value.initialValue * std::pow(value.increaseValue, l);
    if (value.quadratic) return value.initialValue + value.increaseValue * l * l;
    return value.initialValue + value.increaseValue * l;
}

bool UpgradeManager::Upgrade(std::string_view name) {
    auto it = Entries().find(name);
    if (it == Entries().end()) return false;
    Entry& entry = it->second;
    const int level = GetLevel(name);
    if (entry.settings && entry.settings->levelCapSettings && entry.settings->levelCapSettings->isCapped &&
        !entry.settings->levelCapSettings->cappedInternal &&
        level >= entry.settings->levelCapSettings->maxLevel)
        return false;
    entry.level = level + 1;
    ZVCore::Zorvel::SetInt(UPGRADE_LEVEL_KEY, entry.level, name);
    const std::string upgraded(name);
    UpgradeUpgraded.Raise(upgraded);
    return true;
}

} // namespace ZVGameplay
