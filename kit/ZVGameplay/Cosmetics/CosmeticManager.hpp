// The gameplay kit's cosmetics (in this game the formations): the catalogue in the settings' unlock
// order and, through the unlock manager, which client ids are unlocked, skipped and equipped. A
// process-wide registry (static), reset between tests. Configure sets the catalogue; until something
// configures it, it is made from the settings' "cosmeticOrder" ids with no default cosmetic. Main
// thread only. Needs zv_core (Zorvel) and the settings classes.
#pragma once

#include "kit/ZVGameplay/Cosmetics/CosmeticData.hpp"
#include "kit/ZVGameplay/Cosmetics/UnlockManager.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Object;
}

namespace ZVGameplay {

class CosmeticManager {
public:
    CosmeticManager() = delete;

    // The editor's catalogue, the default cosmetic and the sub-key of the saved lists; the catalogue is
    // then put in the settings' order (again at every settings update) and the saved lists are loaded.
    static void Configure(std::vector<CosmeticData> cosmetics, CosmeticData defaultCosmetic,
                          std::string subKey);
    [[nodiscard]] static bool IsConfigured();

    // An id not in the catalogue is refused with a log line.
    static void UnlockItemWithClientID(std::string_view clientID, bool equip);
    static void SkipItemWithClientID(std::string_view clientID);
    static void EquipCosmetic(std::string_view clientID);
    // The least form's name for EquipCosmetic.
    static void SetCurrentCosmetic(std::string_view clientID) { EquipCosmetic(clientID); }
    static void RemoveUnlock(std::string_view clientID);

    [[nodiscard]] static bool IsClientIDValid(std::string_view clientID);
    [[nodiscard]] static bool HasUnlockedCosmetic(std::string_view clientID);
    [[nodiscard]] static bool HasSkippedCosmetic(std::string_view clientID);
    [[nodiscard]] static int NumberOfUnlocks();
    // The catalogue's length minus 1, at least 1.
    [[nodiscard]] static int NumberOfCosmetics();
    [[nodiscard]] static std::string GetClientIDOfCurrentCosmetic();
    [[nodiscard]] static eng::Object* GetEquipped();
    [[nodiscard]] static CosmeticData GetEquippedCosmetic();
    // The default cosmetic when the id is not in the catalogue.
    [[nodiscard]] static CosmeticData GetCosmeticFromClientID(std::string_view clientID);
    [[nodiscard]] static const std::vector<CosmeticData>& GetAllCosmetics();
    [[nodiscard]] static std::vector<CosmeticData> GetAllCosmeticsInGame(bool onlyIncludeUnlocked);
    [[nodiscard]] static std::vector<CosmeticData> GetAllSkippableCosmeticsInGame(bool onlyIncludeUnlocked);
    [[nodiscard]] static int GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked);
    [[nodiscard]] static int GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked);
    [[nodiscard]] static std::string ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked);
    [[nodiscard]] static std::string ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked);
    [[nodiscard]] static std::string GetNextCosmeticID();
    [[nodiscard]] static std::string GetPreviousCosmeticID();
    [[nodiscard]] static CosmeticData GetNextCosmetic();
    static void CycleForwardsThroughCosmetics();
    static void CycleBackwardThroughCosmetics();
    [[nodiscard]] static std::string GetNextSkippableCosmeticID();
    [[nodiscard]] static CosmeticData GetNextSkippableCosmetic();
    // The next cosmetic to win, walking "cosmeticOrder" from "cosmetic_unlock_index"; none when every
    // entry is taken. With `ignoreAnyItemWithProgress` (and prize boxes and progress rewards both on),
    // entries with progress are passed over too.
    [[nodiscard]] static std::optional<CosmeticData> GetNextUnlock(bool ignoreAnyItemWithProgress);
    // True for an empty or missing order.
    [[nodiscard]] static bool HasUnlockedAllItemsInCosmeticOrder();
    static void CheckSeenCosmetics();

    [[nodiscard]] static const UnlockManager& Unlocks();
};

} // namespace ZVGameplay
