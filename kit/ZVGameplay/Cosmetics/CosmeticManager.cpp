#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <algorithm>

namespace ZVGameplay {

CosmeticManager::State& CosmeticManager::Get() {
    static State state;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("CosmeticManager", [] { state = State{}; });
    return state;
}

std::string CosmeticManager::GetClientIDOfCurrentCosmetic() {
    const State& state = Get();
    if (!state.current.empty()) return state.current;
    return state.unlocked.empty() ? std::string() : state.unlocked.front();
}

bool CosmeticManager::HasUnlockedCosmetic(std::string_view clientID) {
    const auto& unlocked = Get().unlocked;
    return !clientID.empty() && std::find(unlocked.begin(), unlocked.end(), clientID) != unlocked.end();
}

int CosmeticManager::NumberOfUnlocks() {
    return static_cast<int>(Get().unlocked.size());
}

void CosmeticManager::UnlockItemWithClientID(std::string_view clientID, bool equip) {
    if (clientID.empty()) {
        eng::Log(eng::LogLevel::Error, "CosmeticManager", "  is not a valid unlock id");
        return;
    }
    State& state = Get();
    if (!HasUnlockedCosmetic(clientID)) state.unlocked.emplace_back(clientID);
    if (equip) state.current = std::string(clientID);
}

void CosmeticManager::SetCurrentCosmetic(std::string_view clientID) {
    if (HasUnlockedCosmetic(clientID)) Get().current = std::string(clientID);
}

} // namespace ZVGameplay
