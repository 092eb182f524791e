// The cosmetic section of the gameplay settings ("gameplaySettings" > "cosmeticSettings"): the unlock
// order of the cosmetics (in this game the formations). Needs the settings document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings::CosmeticSettings : public ZVServer::Requests::ServerObjectBase {
public:
    class OrderableClientID : public ZVServer::Requests::ServerObjectBase {
    public:
        std::optional<std::string> clientID;
        std::int32_t order = 0;

        void AddMappings() override;
        // Negative, zero or positive as this order is below, equal to or above the other's.
        [[nodiscard]] std::int32_t CompareTo(const OrderableClientID& other) const noexcept;
    };

    // Cosmetics in unlock order; readers sort it by "order" when settings arrive (SortCosmeticOrder).
    std::optional<std::vector<std::shared_ptr<OrderableClientID>>> cosmeticOrder;
    // Levels between cosmetic unlocks.
    std::int32_t unlockEveryLevel = 3;
    // ms before the miss-out notice.
    std::int32_t timeBeforeMissOutShown = 1000;

    void AddMappings() override;

    // Replaces "cosmeticOrder" by a copy sorted by "order", ascending. Nothing without an order.
    void SortCosmeticOrder();
};

} // namespace ZVGameSettings::GameSettings
