// The prize-box section of the gameplay settings ("gameplaySettings" > "prizeBoxSettings"): when keys are
// given, the coin amounts and the cosmetic chest per visit. Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::PrizeBoxSettings : public ZVServer::Requests::ServerObjectBase {
public:
    // A completed level whose number is divisible by this gives a key; 0 gives none.
    std::int32_t giveKeyEveryX = 0;
    // Base coin amount per visit, in visit order.
    std::optional<std::vector<std::int32_t>> prizeOrder;
    std::int32_t repeatLastXPrizeOrder = 0;
    // Chest position of the cosmetic per visit.
    std::optional<std::vector<std::int32_t>> cosmeticUnlockOrder;
    // Reward ad that grants more keys.
    std::optional<std::string> adLocation;
    // ms; used in whole seconds.
    std::int64_t timeBeforeNoThanksAppears = 0;
    // Visits without a cosmetic after which one is forced.
    std::int32_t forceCosmeticAfterX = 0;
    bool enabled = false;
    std::int32_t repeatLastCosmeticUnlockOrder = 0;
    // Prize shown = base amount x this x (visits so far + 1).
    float prizeOrderScalar = 1.0f;

    void AddMappings() override;

    // Whether completing `level` gives a key: never for level 0 or with giveKeyEveryX 0; a negative
    // giveKeyEveryX acts as its magnitude. Whether prize boxes are on is the reader's own test.
    [[nodiscard]] bool LevelGivesKey(std::int32_t level) const noexcept;
    // The base amount of "prizeOrder" for a visit, past the end repeating the last repeatLastXPrizeOrder
    // entries (0 or less repeats the last one). None without entries.
    [[nodiscard]] std::optional<std::int32_t> GetPrizeOrderEntry(std::int64_t visitIndex) const noexcept;
    // The same over "cosmeticUnlockOrder" with repeatLastCosmeticUnlockOrder.
    [[nodiscard]] std::optional<std::int32_t>
    GetCosmeticUnlockOrderEntry(std::int64_t visitIndex) const noexcept;
    [[nodiscard]] std::int64_t GetTimeBeforeNoThanksSeconds() const noexcept;
};

} // namespace ZVGameSettings::GameSettings
