/*
 * Binds the prize-box keys to their fields and answers the per-level and per-visit questions asked
 * of them. Visit lookups go through the shared wrapping helper, so both lists repeat their tail by
 * the same rule.
 */
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::PrizeBoxSettings::AddMappings() {
    AddMapping("giveKeyEveryX", &PrizeBoxSettings::giveKeyEveryX);
    AddMapping("prizeOrder", &PrizeBoxSettings::prizeOrder);
    AddMapping("repeatLastXPrizeOrder", &PrizeBoxSettings::repeatLastXPrizeOrder);
    AddMapping("cosmeticUnlockOrder", &PrizeBoxSettings::cosmeticUnlockOrder);
    AddMapping("adLocation", &PrizeBoxSettings::adLocation);
    AddMapping("timeBeforeNoThanksAppears", &PrizeBoxSettings::timeBeforeNoThanksAppears);
    AddMapping("forceCosmeticAfterX", &PrizeBoxSettings::forceCosmeticAfterX);
    AddMapping("enabled", &PrizeBoxSettings::enabled);
    AddMapping("repeatLastCosmeticUnlockOrder", &PrizeBoxSettings::repeatLastCosmeticUnlockOrder);
    AddMapping("prizeOrderScalar", &PrizeBoxSettings::prizeOrderScalar);
}

bool GameSettings::PrizeBoxSettings::LevelGivesKey(std::int32_t level) const noexcept {
    // A zero interval would divide by zero, and level 0 would otherwise pass, since 0 leaves no
    // remainder. With an interval of 3 or -3, levels 3 and 6 give a key and level 4 does not.
    if (level == 0 || giveKeyEveryX == 0) return false;
    // 64-bit so that INT32_MIN % -1 cannot overflow.
    return static_cast<std::int64_t>(level) % static_cast<std::int64_t>(giveKeyEveryX) == 0;
}

// With five entries and a repeat of 2, visits 5, 6 and 7 read positions 3, 4 and 3. A negative
// visit reads the first entry.
std::optional<std::int32_t>
GameSettings::PrizeBoxSettings::GetPrizeOrderEntry(std::int64_t visitIndex) const noexcept {
    return SettingsGuards::WrappedEntry(prizeOrder, visitIndex, repeatLastXPrizeOrder);
}

std::optional<std::int32_t>
GameSettings::PrizeBoxSettings::GetCosmeticUnlockOrderEntry(std::int64_t visitIndex) const noexcept {
    return SettingsGuards::WrappedEntry(cosmeticUnlockOrder, visitIndex, repeatLastCosmeticUnlockOrder);
}

std::int64_t GameSettings::PrizeBoxSettings::GetTimeBeforeNoThanksSeconds() const noexcept {
    return SettingsGuards::WholeSecondsFromMs(timeBeforeNoThanksAppears);
}

} // namespace ZVGameSettings::GameSettings
