/*
 * Ties the settings document's keys for an upgrade track and its nested cost, value and level-cap
 * records to the members that hold them, and converts the track's time-away window to whole
 * seconds. Each AddMappings covers only the fields of its own class, and the track reaches the
 * nested records through shared pointers that start out null. The two getters share one guard for
 * the conversion, so a negative setting never reaches their callers.
 */
#include "kit/ZVGameSettings/Gameplay/UpgradeSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

// The string is the key looked for in the document and the member pointer fixes the field it
// belongs to, so a member can be renamed freely while its key has to stay.
void GameSettings::UpgradeSettings::Cost::AddMappings() {
    AddMapping("exponential", &Cost::exponential);
    AddMapping("quadratic", &Cost::quadratic);
    AddMapping("initialValue", &Cost::initialValue);
    AddMapping("increaseValue", &Cost::increaseValue);
    AddMapping("numberOfUpgradesUnaffordableBeforeFreeOffer",
               &Cost::numberOfUpgradesUnaffordableBeforeFreeOffer);
    AddMapping("videoRewardAdLocation", &Cost::videoRewardAdLocation);
    AddMapping("gamesPlayedThisBootBeforeAdsOffered", &Cost::gamesPlayedThisBootBeforeAdsOffered);
    AddMapping("adPersistsWhenIgnored", &Cost::adPersistsWhenIgnored);
    AddMapping("attemptsWhilstAvailableBeforeUpgradeHint", &Cost::attemptsWhilstAvailableBeforeUpgradeHint);
    AddMapping("freeUpgradeAfterUpgradingChance", &Cost::freeUpgradeAfterUpgradingChance);
}

void GameSettings::UpgradeSettings::Value::AddMappings() {
    AddMapping("initialValue", &Value::initialValue);
    AddMapping("increaseValue", &Value::increaseValue);
    AddMapping("exponential", &Value::exponential);
    AddMapping("quadratic", &Value::quadratic);
}

void GameSettings::UpgradeSettings::LevelCapSettings::AddMappings() {
    AddMapping("isCapped", &LevelCapSettings::isCapped);
    AddMapping("cappedInternal", &LevelCapSettings::cappedInternal);
    AddMapping("maxLevel", &LevelCapSettings::maxLevel);
}

void GameSettings::UpgradeSettings::AddMappings() {
    AddMapping("costFormat", &UpgradeSettings::costFormat);
    AddMapping("benefitFormat", &UpgradeSettings::benefitFormat);
    AddMapping("upgradeName", &UpgradeSettings::upgradeName);
    AddMapping("cost", &UpgradeSettings::cost);
    AddMapping("value", &UpgradeSettings::value);
    AddMapping("levelCapSettings", &UpgradeSettings::levelCapSettings);
    AddMapping("minTimeAway", &UpgradeSettings::minTimeAway);
    AddMapping("maxTimeAway", &UpgradeSettings::maxTimeAway);
    AddMapping("freeUpgradeAfterUpgrading", &UpgradeSettings::freeUpgradeAfterUpgrading);
    AddMapping("order", &UpgradeSettings::order);
}

// The division drops the fraction: 90500 ms gives 90, 999 ms gives 0.
std::int64_t GameSettings::UpgradeSettings::GetMinTimeAwaySeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(minTimeAway);
}

// Converted on its own, without looking at the minimum: a window of 1500 to 1900 ms becomes 1 to 1
// second.
std::int64_t GameSettings::UpgradeSettings::GetMaxTimeAwaySeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(maxTimeAway);
}

} // namespace ZVGameSettings::GameSettings
