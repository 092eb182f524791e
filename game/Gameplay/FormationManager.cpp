/*
 * Keeps an ordered list of formation ids and hands it to CosmeticManager as the catalogue of what
 * can be unlocked. The list is rebuilt each time settings arrive, while the unlocks stay with
 * CosmeticManager and the selected index and used flags stay in save data. Init fills the list and
 * the catalogue, which the grant on the first frame depends on. Later changes come from cycling or
 * from level unlocks, and both are announced through events.
 */
#include "game/Gameplay/FormationManager.hpp"

#include "game/UI/ArmyPopUps.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/Game/FormationSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/Gameplay/CosmeticSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"

#include <algorithm>

namespace {

using Settings = ZVGameSettings::GameSettings::GameSettings;
using ZVGameplay::CosmeticManager;

// A missing block at either level counts as disabled, which leaves the formation settings in
// charge of the order and keeps level unlocks on.
bool PrizeBoxesEnabled(const Settings& settings) {
    return settings.gameplaySettings && settings.gameplaySettings->prizeBoxSettings &&
           settings.gameplaySettings->prizeBoxSettings->enabled;
}

// The remote formations sorted by unlock level; empty without settings.
std::vector<std::shared_ptr<Settings::FormationSettings::Formation>> SortedFormations() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (!settings || !settings->formationSettings) return {};
    // Sorts the list inside the shared settings document; the erase below touches only the local
    // copy.
    settings->formationSettings->SortFormations();
    auto list = settings->formationSettings->formations.value_or(
        std::vector<std::shared_ptr<Settings::FormationSettings::Formation>>{});
    // Callers dereference the entries without a check, so nulls must go. An entry may still lack a
    // client id, which callers do test.
    std::erase(list, nullptr);
    return list;
}

} // namespace

FormationManager::~FormationManager() = default;

void FormationManager::Init() {
    // Called directly for settings that are already there; the subscription below covers those
    // that arrive or change later.
    GameSettingsReceived();
    const auto settingsToken =
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe([this] { GameSettingsReceived(); });
    const auto restartToken =
        ZVGameCore::GameCoreEvents::GameRestarted.Subscribe([this] { m_formationChanged = false; });
    // The handlers capture this, so they must be removed before the object goes. Each closure
    // keeps its own copy of the token for OnDestroy to use.
    m_unsubscribe.emplace_back([settingsToken] {
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(settingsToken);
    });
    m_unsubscribe.emplace_back(
        [restartToken] { ZVGameCore::GameCoreEvents::GameRestarted.Unsubscribe(restartToken); });
}

void FormationManager::OnDestroy() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

void FormationManager::OnFirstFrame() {
    TryUnlockFirstFormation();
}

void FormationManager::GameSettingsReceived() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Without settings the current list and catalogue stay as they are, so ids given through
    // SetFormationClientIDs survive.
    if (!settings) return;
    m_formationClientIDs.clear();
    const auto formations = SortedFormations();
    const auto cosmetics =
        settings->gameplaySettings ? settings->gameplaySettings->cosmeticSettings : nullptr;
    if (cosmetics && cosmetics->cosmeticOrder) cosmetics->SortCosmeticOrder();
    // One source or the other fills the list, never both. With prize boxes on and no cosmetic
    // order the list stays empty.
    if (PrizeBoxesEnabled(*settings)) {
        if (cosmetics && cosmetics->cosmeticOrder)
            for (const auto& entry : *cosmetics->cosmeticOrder)
                if (entry && entry->clientID) m_formationClientIDs.push_back(*entry->clientID);
    } else {
        for (const auto& formation : formations)
            if (formation->formationClientID) m_formationClientIDs.push_back(*formation->formationClientID);
    }
    // Runs even for an empty list, so that the catalogue always matches m_formationClientIDs.
    ConfigureCosmetics();
}

void FormationManager::SetFormationClientIDs(std::vector<std::string> ids) {
    m_formationClientIDs = std::move(ids);
    ConfigureCosmetics();
}

void FormationManager::ConfigureCosmetics() const {
    // No default cosmetic: the first formation is granted by TryUnlockFirstFormation.
    std::vector<ZVGameplay::CosmeticData> catalogue;
    for (const std::string& id : m_formationClientIDs)
        catalogue.push_back(ZVGameplay::CosmeticData{id, {}, {}, {}});
    CosmeticManager::Configure(std::move(catalogue), {}, {});
}

std::string FormationManager::GetCurrentFormationClientID() const {
    return GetFormationFromIndex(ZVCore::Zorvel::GetInt(FORMATION_INDEX_KEY, 0));
}

std::string FormationManager::GetFormationFromIndex(int index) const {
    // The saved index can outlast a list that has since become shorter. The negative test must
    // come before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(m_formationClientIDs.size())) return {};
    return m_formationClientIDs[static_cast<std::size_t>(index)];
}

bool FormationManager::HasUnlockedFormation(std::string_view id) const {
    return CosmeticManager::HasUnlockedCosmetic(id);
}

int FormationManager::NumberOfFormationsUnlocked() const {
    return CosmeticManager::NumberOfUnlocks();
}

void FormationManager::UnlockFormation(std::string_view id) {
    CosmeticManager::UnlockItemWithClientID(id, true);
}

// The first match wins. The pointer refers into m_formationInformation, so it is valid only until
// that vector changes.
const FormationManager::FormationInformation* FormationManager::FindInformation(std::string_view id) const {
    for (const FormationInformation& information : m_formationInformation)
        if (information.clientID == id) return &information;
    return nullptr;
}

// An unlocked formation counts as new until its used flag is saved, which happens when cycling
// lands on it or when it is granted as the first one.
bool FormationManager::DoesHaveNewFormations() const {
    return std::any_of(m_formationClientIDs.begin(), m_formationClientIDs.end(), [](const std::string& id) {
        return CosmeticManager::HasUnlockedCosmetic(id) &&
               !ZVCore::Zorvel::GetBool(FORMATION_USED_KEY, false, id);
    });
}

void FormationManager::FormationChanged() {
    m_formationChanged = true;
    int index = ZVCore::Zorvel::GetInt(FORMATION_INDEX_KEY, 0) + 1;
    // Wraps by the number of unlocks: with 3 unlocked, a saved index of 2 becomes 3 and then 0.
    // Ids are not checked here, so the cycle relies on the unlocked ones filling the front of the
    // list.
    if (index >= NumberOfFormationsUnlocked()) index = 0;
    // Keeps the index inside the list if there are more unlocks than ids. The inner max gives an
    // empty list the range 0 to 0, because std::clamp needs an upper bound no lower than the lower
    // one.
    index = std::clamp(index, 0, std::max(static_cast<int>(m_formationClientIDs.size()) - 1, 0));
    ZVCore::Zorvel::SetInt(FORMATION_INDEX_KEY, index);
    const std::string id = GetFormationFromIndex(index);
    ZVCore::Zorvel::SetBool(FORMATION_USED_KEY, true, id);
    // Sent after the index is saved, so a listener that asks for the current formation gets the
    // new one.
    GameplayEvents::SendFormationChanged(id);
}

std::string FormationManager::CheckNextUnlock() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (!settings || PrizeBoxesEnabled(*settings)) return {};
    const int level = GameProgressManager::CurrentLevel();
    for (const auto& formation : SortedFormations()) {
        // The list is sorted by unlock level, so the first entry to pass is the earliest one due.
        // At level 6 with unlock levels 1, 3 and 5 and only the first unlocked, this call offers
        // the second; the third waits for a later call.
        if (!formation->formationClientID || HasUnlockedFormation(*formation->formationClientID) ||
            formation->levelToUnlock > level)
            continue;
        const std::string id = *formation->formationClientID;
        PopUpFormationUnlocked* popup =
            eng::Templates::Exists(FORMATION_UNLOCKED_POPUP)
                ? ZVCore::PopUpBase::ShowPopup<PopUpFormationUnlocked>(FORMATION_UNLOCKED_POPUP, nullptr)
                : nullptr;
        if (popup) {
            const FormationInformation* information = FindInformation(id);
            // A formation without an information entry is still offered, with an empty image and
            // text key.
            popup->Config(information ? information->displayImage : std::string(), id,
                          information ? information->localKey : std::string());
        } else {
            // Without the popup the formation is granted as its claim button would, closing included,
            // so the button and the first-time tip still hear of it.
            eng::Log(eng::LogLevel::Error, "FormationManager",
                     std::string("no popup at ") + FORMATION_UNLOCKED_POPUP + ": " + id +
                         " is granted without it");
            UnlockFormation(id);
            FormationUnlocked.Raise();
            GameplayEvents::SendFormationPopUpClosed();
        }
        // With the popup open the id is only on offer, as nothing has been unlocked here yet; in
        // the fallback it is already granted.
        return id;
    }
    return {};
}

void FormationManager::TryUnlockFirstFormation() {
    std::vector<std::string> saved = ZVCore::Zorvel::GetList<std::string>(UNLOCKED_FORMATIONS_KEY);
    // The saved list holds grants not yet passed to CosmeticManager, so a first formation is
    // chosen only when there are neither unlocks nor waiting grants.
    if (CosmeticManager::NumberOfUnlocks() == 0 && saved.empty()) {
        const auto formations = SortedFormations();
        std::string first;
        if (!formations.empty() && formations.front()->formationClientID)
            first = *formations.front()->formationClientID;
        // Falls back to the play order when the settings give no usable first id, as in a scene
        // that sets its ids directly.
        if (first.empty() && !m_formationClientIDs.empty()) first = m_formationClientIDs.front();
        if (!first.empty()) {
            ZVCore::Zorvel::SetInt(FORMATION_INDEX_KEY, 0);
            saved.push_back(first);
            ZVCore::Zorvel::SetList<std::string>(UNLOCKED_FORMATIONS_KEY, saved);
            ZVCore::Zorvel::SetBool(FORMATION_USED_KEY, true, first);
            FormationUnlocked.Raise();
            GameplayEvents::SendFormationChanged(first);
        }
    }
    // Unlocks the first formation chosen above as well as grants left from before. The saved list
    // is emptied only afterwards, so the ids stay stored until they have been handed over.
    for (const std::string& id : saved)
        CosmeticManager::UnlockItemWithClientID(id, true);
    ZVCore::Zorvel::SetList<std::string>(UNLOCKED_FORMATIONS_KEY, {});
    // Raised on every run, even with nothing to grant. On a first run the earlier raise came
    // before CosmeticManager held the unlock, so listeners that query it see the change from this
    // one.
    FormationUnlocked.Raise();
    GameplayEvents::SendFormationChanged(CosmeticManager::GetClientIDOfCurrentCosmetic());
}
