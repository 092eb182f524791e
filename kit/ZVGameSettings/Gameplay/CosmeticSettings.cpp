/*
 * Binds the cosmetic section's backend keys to its fields and puts the unlock order into ascending
 * sequence. The order comes in as the backend lists it, so sorting has to follow parsing.
 */
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"

#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

namespace ZVGameSettings::GameSettings {

void GameSettings::CosmeticSettings::OrderableClientID::AddMappings() {
    AddMapping("clientID", &OrderableClientID::clientID);
    AddMapping("order", &OrderableClientID::order);
}

// Only the sign of the result has meaning, not its size.
std::int32_t
GameSettings::CosmeticSettings::OrderableClientID::CompareTo(const OrderableClientID& other) const noexcept {
    return SettingsGuards::CompareKeys(order, other.order);
}

void GameSettings::CosmeticSettings::AddMappings() {
    AddMapping("cosmeticOrder", &CosmeticSettings::cosmeticOrder);
    AddMapping("unlockEveryLevel", &CosmeticSettings::unlockEveryLevel);
    AddMapping("timeBeforeMissOutShown", &CosmeticSettings::timeBeforeMissOutShown);
}

void GameSettings::CosmeticSettings::SortCosmeticOrder() {
    if (!cosmeticOrder) return;
    // Copies the list but not its entries, which stay shared with the old one. Orders 3, 1, 2
    // become 1, 2, 3; iterators into the old list must not be kept across the call.
    std::vector<std::shared_ptr<OrderableClientID>> sorted = *cosmeticOrder;
    SettingsGuards::SortAscending(sorted);
    cosmeticOrder = std::move(sorted);
}

} // namespace ZVGameSettings::GameSettings
