/*
 * Keeps the unlocked, skipped and seen lists and the equipped id in memory and writes all four
 * together through Save. ConfigureSystem has to run first, since it sets the sub-key that loads
 * and saves use. Unlocking and skipping both append to the seen list, raise their event, save, and
 * then let CheckSeenCosmetics end the round when the seen count matches the catalogue's.
 */
#include "kit/ZVGameplay/Cosmetics/UnlockManager.hpp"

#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <algorithm>

namespace ZVGameplay {

using ZVCore::Zorvel;

namespace {
bool Contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
} // namespace

void UnlockManager::ConfigureSystem(std::string defaultCosmetic, std::string subKey) {
    m_defaultCosmetic = std::move(defaultCosmetic);
    m_subKey = std::move(subKey);
    m_seenCosmetics = Zorvel::GetList<std::string>(SEEN_COSMETICS_KEY, m_subKey);
    m_unlockedItems = Zorvel::GetList<std::string>(UNLOCKED_ITEMS_KEY, m_subKey);
    if (!m_unlockedItems.empty()) {
        m_currentCosmeticItem = Zorvel::GetString(CURRENT_COSMETIC_KEY, m_defaultCosmetic, m_subKey);
    } else if (!m_defaultCosmetic.empty()) {
        m_unlockedItems = {m_defaultCosmetic};
        m_currentCosmeticItem = m_defaultCosmetic;
        m_seenCosmetics.push_back(m_defaultCosmetic);
        Save();
    }
    m_skippedItems = Zorvel::GetList<std::string>(SKIPPED_ITEMS_KEY, m_subKey);
}

void UnlockManager::UnlockItemWithClientID(std::string_view id, bool equip, std::size_t cosmeticCount) {
    if (id.empty() || HasUnlockedItem(id)) return;
    // An own copy, because the view may point into a list that push_back reallocates.
    const std::string unlocked(id);
    m_unlockedItems.push_back(unlocked);
    // Equip refuses ids that are not in the unlocked list, so this has to follow the push_back.
    if (equip) Equip(unlocked);
    m_seenCosmetics.push_back(unlocked);
    CosmeticUnlocked.Raise(unlocked);
    Save();
    CheckSeenCosmetics(cosmeticCount);
}

void UnlockManager::SkipItemWithClientID(std::string_view id, std::size_t cosmeticCount) {
    if (!id.empty() && !HasUnlockedItem(id)) {
        const std::string skipped(id);
        m_skippedItems.push_back(skipped);
        m_seenCosmetics.push_back(skipped);
        CosmeticSkipped.Raise(skipped);
    }
    // An empty or already unlocked id adds nothing above, yet the save and the seen check still
    // run for it.
    Save();
    CheckSeenCosmetics(cosmeticCount);
}

void UnlockManager::Equip(std::string_view id) {
    if (!HasUnlockedItem(id)) return;
    m_currentCosmeticItem = std::string(id);
    CosmeticEquipped.Raise(m_currentCosmeticItem);
    Save();
}

// Takes out the unlock alone: the seen list and the equipped id stay as they are.
void UnlockManager::RemoveUnlock(std::string_view id) {
    const auto it = std::find(m_unlockedItems.begin(), m_unlockedItems.end(), id);
    if (it == m_unlockedItems.end()) return;
    m_unlockedItems.erase(it);
    Save();
}

bool UnlockManager::HasUnlockedItem(std::string_view id) const {
    return !id.empty() && Contains(m_unlockedItems, id);
}

bool UnlockManager::HasSkippedItem(std::string_view id) const {
    return !id.empty() && Contains(m_skippedItems, id);
}

std::string UnlockManager::GetCurrentCosmetic() const {
    return Zorvel::GetString(CURRENT_COSMETIC_KEY, m_defaultCosmetic, m_subKey);
}

// Changes memory only; the caller has to save, as CheckSeenCosmetics does through
// ClearSkippedItems.
void UnlockManager::RemoveFromSeenCosmetics(std::string_view id) {
    const auto it = std::find(m_seenCosmetics.begin(), m_seenCosmetics.end(), id);
    if (it != m_seenCosmetics.end()) m_seenCosmetics.erase(it);
}

void UnlockManager::ClearSkippedItems() {
    m_skippedItems.clear();
    Save();
}

// With five cosmetics, three unlocked and two skipped make five seen entries; the two skipped ones
// then leave, so three stay seen and nothing counts as skipped.
void UnlockManager::CheckSeenCosmetics(std::size_t cosmeticCount) {
    if (m_seenCosmetics.empty() || m_seenCosmetics.size() != cosmeticCount) return;
    for (const std::string& skipped : m_skippedItems)
        RemoveFromSeenCosmetics(skipped);
    ClearSkippedItems();
}

void UnlockManager::Save() {
    Zorvel::SetList<std::string>(UNLOCKED_ITEMS_KEY, m_unlockedItems, m_subKey);
    Zorvel::SetString(CURRENT_COSMETIC_KEY, m_currentCosmeticItem, m_subKey);
    Zorvel::SetList<std::string>(SKIPPED_ITEMS_KEY, m_skippedItems, m_subKey);
    Zorvel::SetList<std::string>(SEEN_COSMETICS_KEY, m_seenCosmetics, m_subKey);
    Zorvel::Save();
}

} // namespace ZVGameplay
