// The gameplay kit's cosmetics: which cosmetic ids are unlocked and which one is current. This form keeps
// both for the process; the catalogue, the saved unlocks and the new-item checks come with the full form.
// Needs eng_events (reset between tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ZVGameplay {

// Least form: filled in with cosmetics.
class CosmeticManager {
public:
    CosmeticManager() = delete;

    // The current cosmetic's id, else the first unlocked one, else empty.
    [[nodiscard]] static std::string GetClientIDOfCurrentCosmetic();
    [[nodiscard]] static bool HasUnlockedCosmetic(std::string_view clientID);
    [[nodiscard]] static int NumberOfUnlocks();
    // An empty id is refused (logged).
    static void UnlockItemWithClientID(std::string_view clientID, bool equip);
    static void SetCurrentCosmetic(std::string_view clientID);

private:
    struct State {
        std::vector<std::string> unlocked;
        std::string current;
    };
    static State& Get();
};

} // namespace ZVGameplay
