// The prize box: a key at each qualifying level end, and with three keys a box of nine chests of coins,
// one of which may hold the next cosmetic. Keys and visit counters live in the gameplay kit's bucket. A
// process-wide set of rules (static). Main thread only. Needs zv_core (Zorvel, popups) and the settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace ZVGameSettings::GameSettings {
class GameSettings;
}

namespace ZVGameplay {

class PrizeManager {
public:
    static constexpr int NUMBER_OF_PRIZES = 9;
    static constexpr int KEYS_NEEDED_FOR_UNLOCK = 3;
    static constexpr const char* PRIZE_BOX_KEYS_KEY = "prize_box_keys";
    static constexpr const char* PRIZE_BOX_CURRENT_INDEX_KEY = "prize_box_current_index";
    static constexpr const char* VISITS_KEY = "visits_to_prize_box_screen";
    static constexpr const char* VISITS_NO_COSMETIC_KEY = "visits_to_prize_box_screen_no_cosmetic";

    using Callback = std::function<void()>;

    PrizeManager() = delete;

    [[nodiscard]] static bool IsEnabled();
    [[nodiscard]] static int GetKeyCount();
    // Never for level 0 nor with "giveKeyEveryX" 0 (logged); a negative setting acts as its magnitude.
    [[nodiscard]] static bool WillLevelGiveKey(int level);
    static bool TryGiveKey(int level);
    [[nodiscard]] static std::array<int, NUMBER_OF_PRIZES> GetNextUnlocks();
    // The scaled prize at a position of "prizeOrder", past its end repeating its last
    // "repeatLastXPrizeOrder" entries; 0 for an empty order (logged).
    [[nodiscard]] static int GetWrappedPrize(std::int64_t index);
    // Scalar x (visits + 1) x amount, rounded half to even, saturating.
    [[nodiscard]] static int GetPrizeAmountScaled(int prizeAmount);
    // With three keys or more opens the box (the callback runs when it closes) and returns true. While a
    // box shows: false and no callback. Otherwise the callback runs at once and false is returned.
    static bool TryDoUnlockFlow(Callback callback);
};

} // namespace ZVGameplay
