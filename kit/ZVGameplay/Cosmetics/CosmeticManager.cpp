/*
 * Keeps the cosmetic catalogue and answers questions about which items are unlocked, skipped,
 * equipped or next. All functions work on one shared state, which is filled by Configure or,
 * failing that, from the settings' cosmetic order on first use. The catalogue is derived from the
 * supplied list and rebuilt whenever the game settings change, while ownership and the equipped id
 * are kept by the UnlockManager. Lookups join the two by client id and fall back to the default
 * cosmetic when the catalogue has no match.
 */
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"

#include <algorithm>
#include <optional>

namespace ZVGameplay {
namespace {

constexpr const char* LOG_TAG = "CosmeticManager";
constexpr const char* COSMETIC_UNLOCK_INDEX_KEY = "cosmetic_unlock_index";
constexpr const char* PROGRESS_KEY = "progress_reward_current_progress";

using Settings = ZVGameSettings::GameSettings::GameSettings;

struct State {
    bool configured = false;
    // Made from the settings' ids because nothing configured the catalogue.
    bool fromSettings = false;
    // The list as supplied, kept whole so that a later order can bring back items an earlier one
    // left out; `cosmetics` is the ordered result built from it.
    std::vector<CosmeticData> editorCosmetics;
    std::vector<CosmeticData> cosmetics;
    CosmeticData defaultCosmetic;
    std::string subKey;
    UnlockManager unlocks;
    // Empty until the first Setup, which lets a repeated Setup see that it is already subscribed.
    std::optional<eng::EventToken> settingsToken;
};

State& Get() {
    static State state;
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register(LOG_TAG, [] {
        // Must come before the state is replaced, since the replacement discards the token needed
        // to unsubscribe.
        if (state.settingsToken)
            ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(*state.settingsToken);
        state = State{};
    });
    return state;
}

// Null entries and entries without an id are passed over. A missing settings section gives an
// empty list, the same result as an order with no entries.
std::vector<std::string> CosmeticOrderIds() {
    std::vector<std::string> ids;
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    const auto* cosmetics = gameplay ? gameplay->cosmeticSettings.get() : nullptr;
    if (!cosmetics || !cosmetics->cosmeticOrder) return ids;
    for (const auto& entry : *cosmetics->cosmeticOrder)
        if (entry && entry->clientID) ids.push_back(*entry->clientID);
    return ids;
}

// Tells a missing order from an empty one, which CosmeticOrderIds cannot: without an order the
// supplied list is used as it is, while an empty order empties the catalogue.
bool HasCosmeticOrder() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    return settings && settings->gameplaySettings && settings->gameplaySettings->cosmeticSettings &&
           settings->gameplaySettings->cosmeticSettings->cosmeticOrder;
}

// The catalogue in the settings' order; editor cosmetics the order does not name drop out.
void OrderCosmetics() {
    State& state = Get();
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Has to run before the ids are read, because CosmeticOrderIds takes the list as it stands.
    if (settings && settings->gameplaySettings && settings->gameplaySettings->cosmeticSettings)
        settings->gameplaySettings->cosmeticSettings->SortCosmeticOrder();
    // Rebuilt on every update so that ids new to the settings enter the catalogue. These entries
    // carry an id only, with no name, object or image.
    if (state.fromSettings) {
        state.editorCosmetics.clear();
        for (const std::string& id : CosmeticOrderIds())
            state.editorCosmetics.push_back(CosmeticData{id, {}, {}, {}});
    }
    if (!HasCosmeticOrder()) {
        state.cosmetics = state.editorCosmetics;
        return;
    }
    state.cosmetics.clear();
    // The outer loop sets the order, and ids without a supplied cosmetic add nothing: cosmetics A,
    // B, C with the order C, X, A give C, A.
    for (const std::string& id : CosmeticOrderIds())
        for (const CosmeticData& cosmetic : state.editorCosmetics)
            if (cosmetic.clientID == id) state.cosmetics.push_back(cosmetic);
}

// May run again, for example when Configure follows a fallback setup: lists, default and sub-key
// are replaced and the subscription is kept. A settings update calls only OrderCosmetics, so it
// does not configure the unlock manager anew.
void Setup(std::vector<CosmeticData> cosmetics, CosmeticData defaultCosmetic, std::string subKey,
           bool fromSettings) {
    State& state = Get();
    state.configured = true;
    state.fromSettings = fromSettings;
    state.editorCosmetics = std::move(cosmetics);
    state.defaultCosmetic = std::move(defaultCosmetic);
    state.subKey = std::move(subKey);
    if (!state.settingsToken)
        state.settingsToken =
            ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe([] { OrderCosmetics(); });
    OrderCosmetics();
    state.unlocks.ConfigureSystem(state.defaultCosmetic.clientID, state.subKey);
}

// The way in for nearly every public function: the first use without Configure builds the
// catalogue from the settings, with an empty default cosmetic and sub-key.
State& Configured() {
    State& state = Get();
    if (!state.configured) Setup({}, {}, {}, true);
    return state;
}

// Both features have to be switched on; a missing section counts as off.
bool PrizeAndProgressEnabled() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    return gameplay && gameplay->prizeBoxSettings && gameplay->prizeBoxSettings->enabled &&
           gameplay->progressRewardSettings && gameplay->progressRewardSettings->isEnabled;
}

// Position of `id` in `list` after `step` (wrapping); the first element for an id not in the list.
std::string Neighbour(const std::vector<std::string>& list, const std::string& id, int step) {
    if (list.empty()) return {};
    const auto count = static_cast<int>(list.size());
    const auto it = std::find(list.begin(), list.end(), id);
    // An id that is not in the list is treated as standing at position 0 before the step, so step
    // 1 gives the second entry of a longer list and step -1 the last.
    const int index = it == list.end() ? 0 : static_cast<int>(it - list.begin());
    // In C++ the remainder of a negative number is not positive, hence the added count: index 0,
    // step -1 and count 3 give (-1 + 3) % 3 = 2.
    return list[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

// Unlocked ids come first, then the skipped ones not already present, so an id that is both
// appears once. The result follows the unlock manager's lists and not the catalogue's order.
std::vector<std::string> UnlockedOrSkipped() {
    const UnlockManager& unlocks = Configured().unlocks;
    std::vector<std::string> ids = unlocks.GetUnlockedItems();
    for (const std::string& id : unlocks.GetSkippedItems())
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

int IndexOfCurrent(const std::vector<CosmeticData>& list) {
    const std::string current = CosmeticManager::GetClientIDOfCurrentCosmetic();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].clientID == current) return static_cast<int>(i);
    return -1;
}

// Accepts the -1 that IndexOfCurrent returns for an absent item and answers it with an empty id.
std::string IdAt(const std::vector<CosmeticData>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    return list[static_cast<std::size_t>(index)].clientID;
}

} // namespace

void CosmeticManager::Configure(std::vector<CosmeticData> cosmetics, CosmeticData defaultCosmetic,
                                std::string subKey) {
    Setup(std::move(cosmetics), std::move(defaultCosmetic), std::move(subKey), false);
}

// Reads the state directly, because going through Configured would set up the fallback and make
// the answer always true. It is also true once another call has set up that fallback.
bool CosmeticManager::IsConfigured() {
    return Get().configured;
}

void CosmeticManager::UnlockItemWithClientID(std::string_view clientID, bool equip) {
    State& state = Configured();
    // Checked against the ordered catalogue, so an id that the settings' order leaves out is
    // refused even if it was supplied to Configure.
    if (!IsClientIDValid(clientID)) {
        eng::Log(eng::LogLevel::Error, LOG_TAG, std::string(clientID) + "  is not a valid unlock id");
        return;
    }
    state.unlocks.UnlockItemWithClientID(clientID, equip, state.cosmetics.size());
}

void CosmeticManager::SkipItemWithClientID(std::string_view clientID) {
    State& state = Configured();
    if (!IsClientIDValid(clientID)) {
        eng::Log(eng::LogLevel::Error, LOG_TAG, std::string(clientID) + "  is not a valid client id to skip");
        return;
    }
    state.unlocks.SkipItemWithClientID(clientID, state.cosmetics.size());
}

void CosmeticManager::EquipCosmetic(std::string_view clientID) {
    Configured().unlocks.Equip(clientID);
}

void CosmeticManager::RemoveUnlock(std::string_view clientID) {
    Configured().unlocks.RemoveUnlock(clientID);
}

bool CosmeticManager::IsClientIDValid(std::string_view clientID) {
    // Stops a catalogue entry with an empty id from making the empty id valid.
    if (clientID.empty()) return false;
    const auto& cosmetics = Configured().cosmetics;
    return std::any_of(cosmetics.begin(), cosmetics.end(),
                       [clientID](const CosmeticData& cosmetic) { return cosmetic.clientID == clientID; });
}

bool CosmeticManager::HasUnlockedCosmetic(std::string_view clientID) {
    return Configured().unlocks.HasUnlockedItem(clientID);
}

bool CosmeticManager::HasSkippedCosmetic(std::string_view clientID) {
    return Configured().unlocks.HasSkippedItem(clientID);
}

int CosmeticManager::NumberOfUnlocks() {
    return Configured().unlocks.NumberOfCosmeticsUnlocked();
}

int CosmeticManager::NumberOfCosmetics() {
    // One less than the catalogue size but at least 1: 5 entries give 4, and 1 or 0 entries give
    // 1. The cast comes first so that an empty catalogue gives -1 here and not a huge unsigned
    // number.
    return std::max(static_cast<int>(Configured().cosmetics.size()) - 1, 1);
}

std::string CosmeticManager::GetClientIDOfCurrentCosmetic() {
    return Configured().unlocks.GetCurrentCosmetic();
}

eng::Object* CosmeticManager::GetEquipped() {
    return GetEquippedCosmetic().gameObject.Get();
}

CosmeticData CosmeticManager::GetEquippedCosmetic() {
    return GetCosmeticFromClientID(GetClientIDOfCurrentCosmetic());
}

// Returns a copy, which stays usable after the catalogue is rebuilt. An id dropped by a new order
// gives the default cosmetic.
CosmeticData CosmeticManager::GetCosmeticFromClientID(std::string_view clientID) {
    const State& state = Configured();
    for (const CosmeticData& cosmetic : state.cosmetics)
        if (cosmetic.clientID == clientID) return cosmetic;
    return state.defaultCosmetic;
}

// Refers to the live list, which a settings update or another Configure rebuilds, so references
// and iterators into it must not be kept across either.
const std::vector<CosmeticData>& CosmeticManager::GetAllCosmetics() {
    return Configured().cosmetics;
}

std::vector<CosmeticData> CosmeticManager::GetAllCosmeticsInGame(bool onlyIncludeUnlocked) {
    std::vector<CosmeticData> list;
    for (const CosmeticData& cosmetic : Configured().cosmetics)
        if (!onlyIncludeUnlocked || HasUnlockedCosmetic(cosmetic.clientID)) list.push_back(cosmetic);
    return list;
}

std::vector<CosmeticData> CosmeticManager::GetAllSkippableCosmeticsInGame(bool onlyIncludeUnlocked) {
    std::vector<CosmeticData> list;
    for (const CosmeticData& cosmetic : Configured().cosmetics)
        if (!onlyIncludeUnlocked || HasUnlockedCosmetic(cosmetic.clientID) ||
            HasSkippedCosmetic(cosmetic.clientID))
            list.push_back(cosmetic);
    return list;
}

// The index counts within the filtered list, so turning it back into an id needs
// ClientIDFromUnlockedIndex with the same flag. It is -1 if the equipped item was filtered out.
int CosmeticManager::GetIndexBasedOnCurrentEquipped(bool onlyIncludeUnlocked) {
    return IndexOfCurrent(GetAllCosmeticsInGame(onlyIncludeUnlocked));
}

int CosmeticManager::GetIndexBasedOnSkippableEquipped(bool onlyIncludeUnlocked) {
    return IndexOfCurrent(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked));
}

std::string CosmeticManager::ClientIDFromUnlockedIndex(int index, bool onlyIncludeUnlocked) {
    return IdAt(GetAllCosmeticsInGame(onlyIncludeUnlocked), index);
}

std::string CosmeticManager::ClientIDFromUnlockedSkipIndex(int index, bool onlyIncludeUnlocked) {
    return IdAt(GetAllSkippableCosmeticsInGame(onlyIncludeUnlocked), index);
}

// Steps through the unlock manager's list, wrapping at its end; with a single unlocked item the
// result is that same item.
std::string CosmeticManager::GetNextCosmeticID() {
    return Neighbour(Configured().unlocks.GetUnlockedItems(), GetClientIDOfCurrentCosmetic(), 1);
}

std::string CosmeticManager::GetPreviousCosmeticID() {
    return Neighbour(Configured().unlocks.GetUnlockedItems(), GetClientIDOfCurrentCosmetic(), -1);
}

CosmeticData CosmeticManager::GetNextCosmetic() {
    return GetCosmeticFromClientID(GetNextCosmeticID());
}

void CosmeticManager::CycleForwardsThroughCosmetics() {
    EquipCosmetic(GetNextCosmeticID());
}

void CosmeticManager::CycleBackwardThroughCosmetics() {
    EquipCosmetic(GetPreviousCosmeticID());
}

std::string CosmeticManager::GetNextSkippableCosmeticID() {
    return Neighbour(UnlockedOrSkipped(), GetClientIDOfCurrentCosmetic(), 1);
}

CosmeticData CosmeticManager::GetNextSkippableCosmetic() {
    return GetCosmeticFromClientID(GetNextSkippableCosmeticID());
}

// Searches the order from the saved index, which is only read here. The first item neither
// unlocked nor skipped wins, even over a skipped one before it; failing that, the last skipped
// item with no passed-over item after it is offered again. With A unlocked, B skipped, C unlocked
// and D skipped, B is dropped at C and D is returned.
std::optional<CosmeticData> CosmeticManager::GetNextUnlock(bool ignoreAnyItemWithProgress) {
    const std::vector<std::string> order = CosmeticOrderIds();
    const bool checkProgress = ignoreAnyItemWithProgress && PrizeAndProgressEnabled();
    const int start = ZVCore::Zorvel::GetInt(COSMETIC_UNLOCK_INDEX_KEY, 0);
    if (start < 0 || start >= static_cast<int>(order.size())) {
        // An empty order is an ordinary case and stays silent; only an index that misses an
        // existing order is logged.
        if (!order.empty())
            eng::Log(eng::LogLevel::Warning, LOG_TAG,
                     "the cosmetic unlock index lies outside the cosmetic order");
        return std::nullopt;
    }
    std::optional<std::string> skippedCandidate;
    for (std::size_t i = static_cast<std::size_t>(start); i < order.size(); ++i) {
        const std::string& id = order[i];
        if (HasUnlockedCosmetic(id) ||
            (checkProgress && ZVCore::Zorvel::GetFloat(PROGRESS_KEY, 0.0f, id) > 0.0f)) {
            // An unlocked item, or one with progress while that check is on, clears any skipped
            // candidate found before it.
            skippedCandidate.reset();
            continue;
        }
        if (HasSkippedCosmetic(id)) {
            skippedCandidate = id;
            continue;
        }
        return GetCosmeticFromClientID(id);
    }
    if (skippedCandidate) return GetCosmeticFromClientID(*skippedCandidate);
    return std::nullopt;
}

bool CosmeticManager::HasUnlockedAllItemsInCosmeticOrder() {
    const std::vector<std::string> order = CosmeticOrderIds();
    // An empty or missing order gives true, as all_of does for an empty range.
    return std::all_of(order.begin(), order.end(),
                       [](const std::string& id) { return HasUnlockedCosmetic(id); });
}

void CosmeticManager::CheckSeenCosmetics() {
    State& state = Configured();
    state.unlocks.CheckSeenCosmetics(state.cosmetics.size());
}

// The reference points into the shared state, so later unlocks show through it; changes go through
// the functions above.
const UnlockManager& CosmeticManager::Unlocks() {
    return Configured().unlocks;
}

} // namespace ZVGameplay
