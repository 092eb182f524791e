/*
 * Counts keys, works out the coins for the next nine chests and decides whether the box opens.
 * GetNextUnlocks starts from a saved index and passes each position through GetWrappedPrize and
 * GetPrizeAmountScaled, and TryDoUnlockFlow hands the result to the popup. Keys, index and visits
 * are read from Zorvel on each call; PopUpPrizeBox changes them when it closes.
 */
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"

#include <cmath>
#include <limits>
#include <memory>

namespace ZVGameplay {
namespace {

constexpr const char* LOG_TAG = "PrizeManager";

using PrizeBoxSettings = ZVGameSettings::GameSettings::GameSettings::PrizeBoxSettings;

std::shared_ptr<PrizeBoxSettings> Settings() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (!settings || !settings->gameplaySettings) return nullptr;
    return settings->gameplaySettings->prizeBoxSettings;
}

} // namespace

bool PrizeManager::IsEnabled() {
    const auto settings = Settings();
    return settings && settings->enabled;
}

int PrizeManager::GetKeyCount() {
    return ZVCore::Zorvel::GetInt(PRIZE_BOX_KEYS_KEY, 0);
}

bool PrizeManager::WillLevelGiveKey(int level) {
    const auto settings = Settings();
    if (!settings || !settings->enabled) return false;
    if (settings->giveKeyEveryX == 0) {
        eng::Log(eng::LogLevel::Warning, LOG_TAG, "\"giveKeyEveryX\" is 0: no level gives a key");
        return false;
    }
    return settings->LevelGivesKey(level);
}

bool PrizeManager::TryGiveKey(int level) {
    if (!WillLevelGiveKey(level)) return false;
    ZVCore::Zorvel::IncrementAndSetInt(PRIZE_BOX_KEYS_KEY, 1);
    return true;
}

std::array<int, PrizeManager::NUMBER_OF_PRIZES> PrizeManager::GetNextUnlocks() {
    std::array<int, NUMBER_OF_PRIZES> prizes{};
    // Held in 64 bits so that adding the chest number cannot overflow near the largest int.
    const std::int64_t first = ZVCore::Zorvel::GetInt(PRIZE_BOX_CURRENT_INDEX_KEY, 0);
    for (int i = 0; i < NUMBER_OF_PRIZES; ++i)
        prizes[static_cast<std::size_t>(i)] = GetWrappedPrize(first + i);
    return prizes;
}

int PrizeManager::GetWrappedPrize(std::int64_t index) {
    const auto settings = Settings();
    const std::optional<std::int32_t> entry = settings ? settings->GetPrizeOrderEntry(index) : std::nullopt;
    if (!entry) {
        eng::Log(eng::LogLevel::Warning, LOG_TAG, "\"prizeOrder\" is empty: the chest holds no coins");
        return 0;
    }
    return GetPrizeAmountScaled(*entry);
}

int PrizeManager::GetPrizeAmountScaled(int prizeAmount) {
    const auto settings = Settings();
    const float scalar = settings ? settings->prizeOrderScalar : 1.0f;
    const auto visits = static_cast<float>(ZVCore::Zorvel::GetInt(VISITS_KEY, 0));
    // With scalar 1.5, 2 visits and an amount of 25 this is 1.5 x 3 x 25 = 112.5, which rounds to
    // 112 in the default rounding mode.
    const float scaled = std::nearbyint(scalar * (visits + 1.0f) * static_cast<float>(prizeAmount));
    if (std::isnan(scaled) || scaled <= 0.0f) return 0;
    // As a float this constant is 2147483648, so whatever passes the test fits an int. NaN has
    // already returned 0; converting it or a value out of range would be undefined behaviour.
    if (scaled >= 2147483647.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(scaled);
}

bool PrizeManager::TryDoUnlockFlow(Callback callback) {
    if (PopUpPrizeBox::IsShowing()) return false;
    if (IsEnabled() && GetKeyCount() >= KEYS_NEEDED_FOR_UNLOCK) {
        // The callback is not moved, because it is still needed below when no popup comes back.
        PopUpPrizeBox* popup =
            ZVCore::PopUpBase::ShowPopup<PopUpPrizeBox>(PopUpPrizeBox::POPUP_PATH, callback);
        if (popup) {
            popup->Config(GetNextUnlocks());
            return true;
        }
        eng::Log(eng::LogLevel::Error, LOG_TAG,
                 std::string("no popup template at ") + PopUpPrizeBox::POPUP_PATH);
    }
    // A missing template ends here too, so the caller's flow goes on without the box.
    if (callback) callback();
    return false;
}

} // namespace ZVGameplay
