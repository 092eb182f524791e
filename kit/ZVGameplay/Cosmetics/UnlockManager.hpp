// The saved state of the cosmetics: which client ids are unlocked, skipped and seen, and the equipped
// one, under a sub-key of the gameplay kit's bucket. Skipped ids return once every cosmetic was seen.
// Needs zv_core (Zorvel save data) and eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ZVGameplay {

class UnlockManager {
public:
    static constexpr const char* UNLOCKED_ITEMS_KEY = "unlocked_items";
    static constexpr const char* SKIPPED_ITEMS_KEY = "skipped_items";
    static constexpr const char* SEEN_COSMETICS_KEY = "seen_cosmetics";
    static constexpr const char* CURRENT_COSMETIC_KEY = "current_cosmetic";

    // Payload: the client id.
    static inline eng::Event<const std::string&> CosmeticEquipped{eng::STATIC_HUB,
                                                                  "UnlockManager.CosmeticEquipped"};
    static inline eng::Event<const std::string&> CosmeticUnlocked{eng::STATIC_HUB,
                                                                  "UnlockManager.CosmeticUnlocked"};
    static inline eng::Event<const std::string&> CosmeticSkipped{eng::STATIC_HUB,
                                                                 "UnlockManager.CosmeticSkipped"};

    // Loads the lists; with none unlocked yet the default (when it is not empty) becomes unlocked, seen
    // and current.
    void ConfigureSystem(std::string defaultCosmetic, std::string subKey);
    // `cosmeticCount` is the catalogue's size, for the seen check.
    void UnlockItemWithClientID(std::string_view id, bool equip, std::size_t cosmeticCount);
    void SkipItemWithClientID(std::string_view id, std::size_t cosmeticCount);
    void Equip(std::string_view id);
    void RemoveUnlock(std::string_view id);
    [[nodiscard]] bool HasUnlockedItem(std::string_view id) const;
    [[nodiscard]] bool HasSkippedItem(std::string_view id) const;
    [[nodiscard]] int NumberOfCosmeticsUnlocked() const noexcept {
        return static_cast<int>(m_unlockedItems.size());
    }
    [[nodiscard]] int NumberOfCosmeticsSkipped() const noexcept {
        return static_cast<int>(m_skippedItems.size());
    }
    // The saved id, read each time; the default when none is saved.
    [[nodiscard]] std::string GetCurrentCosmetic() const;
    [[nodiscard]] const std::vector<std::string>& GetUnlockedItems() const noexcept {
        return m_unlockedItems;
    }
    [[nodiscard]] const std::vector<std::string>& GetSkippedItems() const noexcept { return m_skippedItems; }
    [[nodiscard]] const std::vector<std::string>& GetSeenCosmetics() const noexcept {
        return m_seenCosmetics;
    }
    [[nodiscard]] int GetSeenCosmeticCount() const noexcept {
        return static_cast<int>(m_seenCosmetics.size());
    }
    void RemoveFromSeenCosmetics(std::string_view id);
    void ClearSkippedItems();
    // Once every cosmetic was seen, the skipped ones leave the seen list and the skipped list empties.
    void CheckSeenCosmetics(std::size_t cosmeticCount);
    void Save();

private:
    std::string m_defaultCosmetic;
    std::string m_subKey;
    std::vector<std::string> m_unlockedItems;
    std::vector<std::string> m_skippedItems;
    std::vector<std::string> m_seenCosmetics;
    std::string m_currentCosmeticItem;
};

} // namespace ZVGameplay
