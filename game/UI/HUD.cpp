/*
 * Keeps the battle display in step with gameplay by switching objects on and off and rewriting
 * texts. The components that listen to events subscribe in OnCreate and hand the token back in
 * OnDestroy, because their callbacks capture this. The pips and the formation button read the
 * managers afresh on each event, while the team counter takes its numbers once at the first frame
 * and then counts down per death. A press on the button or the tip goes to FormationManager, and
 * both are evaluated again when a popup closes.
 */
#include "game/UI/HUD.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Effects/GameSounds.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/GameText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"

#include <string>

using ZVCore::Zorvel;

namespace {

// A formation without an information entry still names the button.
constexpr const char* NAME_FALLBACK_KEY = "HomeMenu.Formation";

// A handle that yields null makes this a no-op, so callers can pass parts a template left unset.
void Show(const eng::Handle<eng::Object>& object, bool shown) {
    if (eng::Object* target = object.Get()) target->SetActive(shown);
}

} // namespace

// ---- stage pips ----

void PipUI::Config(PipStatus status) {
    // Each call sets all three parts, so a pip can go from ACTIVE to COMPLETE without being
    // cleared in between.
    Show(m_completePip, status == PipStatus::COMPLETE);
    Show(m_incompletePip, false);
    Show(m_activePip, status == PipStatus::ACTIVE);
}

void PipUIManager::OnCreate() {
    m_roundOver =
        GameplayEvents::RoundOver.Subscribe(this, "pips round over", [this](bool win) { OnRoundOver(win); });
}

void PipUIManager::OnDestroy() {
    GameplayEvents::RoundOver.Unsubscribe(m_roundOver);
}

void PipUIManager::OnFirstFrame() {
    const LevelManager* level = LevelManager::Instance();
    // Without a level manager the count is 0 and no pip is made. Pips are appended in stage order,
    // so a pip's index in m_uiPips is its stage number, which ConfigPips relies on.
    const int stages = level ? level->GetLevelChunkCount() : 0;
    if (m_pipUiPrefab)
        for (int stage = 0; stage < stages; ++stage)
            m_uiPips.emplace_back(&m_pipUiPrefab(Owner()));
    ConfigPips(false);
}

// With 5 pips and current stage 2, pips 0 and 1 become COMPLETE, pip 2 becomes ACTIVE (or COMPLETE
// when levelComplete is true), and pips 3 and 4 are left as the prefab made them.
void PipUIManager::ConfigPips(bool levelComplete) {
    const int current = GameProgressManager::CurrentStage();
    const int count = static_cast<int>(m_uiPips.size());
    // Both bounds matter because the stage can lie past the last pip: with 3 pips and stage 4, all
    // three are completed and the range check below skips the active one.
    for (int i = 0; i < count && i < current; ++i)
        if (PipUI* pip = m_uiPips[static_cast<std::size_t>(i)].Get()) pip->Config(PipUI::PipStatus::COMPLETE);
    if (current >= 0 && current < count)
        if (PipUI* pip = m_uiPips[static_cast<std::size_t>(current)].Get())
            pip->Config(levelComplete ? PipUI::PipStatus::COMPLETE : PipUI::PipStatus::ACTIVE);
}

void PipUIManager::OnRoundOver(bool win) {
    const LevelManager* level = LevelManager::Instance();
    if (!win || !level) return;
    // Stages count from 0, so with 4 chunks this passes from stage 3 on. A win on an earlier stage
    // changes no pip here.
    if (GameProgressManager::CurrentStage() >= level->GetLevelChunkCount() - 1) ConfigPips(true);
}

// ---- team counters ----

void TeamCounter::OnCreate() {
    m_died = GameplayEvents::TeamMemberDied.Subscribe(this, "counter died",
                                                      [this](std::int32_t team) { OnTeamMemberDied(team); });
    // The final blow hides the whole counter, and no later event in this class shows it again.
    m_finalBlow = GameplayEvents::FinalBlow.Subscribe(this, "counter final blow",
                                                      [this] { Show(m_activeObject, false); });
}

void TeamCounter::OnDestroy() {
    GameplayEvents::TeamMemberDied.Unsubscribe(m_died);
    GameplayEvents::FinalBlow.Unsubscribe(m_finalBlow);
}

void TeamCounter::OnFirstFrame() {
    const auto settings = Zorvel::GetGameSettings();
    // A missing link anywhere in the settings chain counts as not visible.
    Show(m_activeObject,
         settings && settings->gameplaySettings && settings->gameplaySettings->battleCounterVisible);
    // This overwrites whatever was counted since OnCreate with the living count. Without a
    // TeamsManager both counts stay as they are.
    if (const TeamsManager* teams = TeamsManager::Instance())
        for (int team = 0; team < 2; ++team)
            m_teamMembersAlive[static_cast<std::size_t>(team)] = teams->TeamLivingCount(team);
    Refresh();
}

void TeamCounter::Refresh() {
    if (eng::UIText* blue = m_blueTeamCounter.Get()) blue->SetText(std::to_string(m_teamMembersAlive[0]));
    if (eng::UIText* red = m_redTeamCounter.Get()) red->SetText(std::to_string(m_teamMembersAlive[1]));
}

void TeamCounter::OnTeamMemberDied(std::int32_t team) {
    // A team index from outside the two teams is ignored.
    if (team < 0 || team > 1) return;
    std::int32_t& count = m_teamMembersAlive[static_cast<std::size_t>(team)];
    // The floor at 0 keeps a surplus death event from showing a negative number.
    if (count > 0) --count;
    Refresh();
    // A team that has just been emptied gets its new number but no pulse: 3 to 2 pulses, 1 to 0
    // does not.
    if (count <= 0) return;
    ZVCore::UIAnimator* animator = team == 1 ? m_redPulseAnimator.Get() : m_bluePulseAnimator.Get();
    if (animator) animator->PlayAnimation(team == 1 ? ANIM_PULSE_RED : ANIM_PULSE_BLUE);
}

// ---- formation button and tip ----

void FormationButton::OnCreate() {
    m_unlocked = FormationManager::FormationUnlocked.Subscribe(this, "button unlocked", [this] { Config(); });
    m_changed = GameplayEvents::FormationChanged.Subscribe(this, "button changed",
                                                           [this](const std::string&) { Config(); });
    m_popUpClosed =
        GameplayEvents::FormationPopUpClosed.Subscribe(this, "button popup closed", [this] { Config(); });
    m_prizeBoxClosed = ZVGameplay::PopUpPrizeBox::PopUpClosed.Subscribe(
        this, "button prize box closed", [this](bool, std::int64_t) { Config(); });
}

void FormationButton::OnDestroy() {
    FormationManager::FormationUnlocked.Unsubscribe(m_unlocked);
    GameplayEvents::FormationChanged.Unsubscribe(m_changed);
    GameplayEvents::FormationPopUpClosed.Unsubscribe(m_popUpClosed);
    ZVGameplay::PopUpPrizeBox::PopUpClosed.Unsubscribe(m_prizeBoxClosed);
}

void FormationButton::Config() {
    const FormationManager* formations = FormationManager::Instance();
    if (!formations) return;
    // One unlocked formation leaves nothing to switch to, so the button appears from the second
    // one on.
    Show(m_visuals, formations->NumberOfFormationsUnlocked() > 1);
    Show(m_newIcon, formations->DoesHaveNewFormations());
    const FormationManager::FormationInformation* info =
        formations->FindInformation(formations->GetCurrentFormationClientID());
    if (eng::UIText* name = m_formationNameText.Get())
        name->SetText(GameText(info && !info->localKey.empty() ? info->localKey : NAME_FALLBACK_KEY));
}

// The label is not touched here; it follows when one of the subscribed events runs Config.
void FormationButton::OnPressed() {
    GameSounds::PlayEntry(&ZVAudio::AudioSoundList::ButtonPositive, "ButtonPositive");
    if (FormationManager* formations = FormationManager::Instance()) formations->FormationChanged();
}

void FormationFTUE::OnCreate() {
    // There is no first-frame check, so the tip stays hidden until one of the two popups closes.
    Show(m_visuals, false);
    m_popUpClosed =
        GameplayEvents::FormationPopUpClosed.Subscribe(this, "tip popup closed", [this] { TryShow(); });
    m_prizeBoxClosed = ZVGameplay::PopUpPrizeBox::PopUpClosed.Subscribe(
        this, "tip prize box closed", [this](bool, std::int64_t) { TryShow(); });
}

void FormationFTUE::OnDestroy() {
    GameplayEvents::FormationPopUpClosed.Unsubscribe(m_popUpClosed);
    ZVGameplay::PopUpPrizeBox::PopUpClosed.Unsubscribe(m_prizeBoxClosed);
}

void FormationFTUE::TryShow() {
    const FormationManager* formations = FormationManager::Instance();
    // The default of false means that a player with no stored flag counts as not having seen the
    // tip.
    Show(m_visuals,
         formations && formations->NumberOfFormationsUnlocked() > 1 && !Zorvel::GetBool(SEEN_KEY, false));
}

void FormationFTUE::OnPress() {
    Show(m_visuals, false);
    // Stored before FormationChanged is called, so a popup-closed event raised during that call
    // finds the flag set and TryShow keeps the tip hidden.
    Zorvel::SetBool(SEEN_KEY, true);
    if (FormationManager* formations = FormationManager::Instance()) formations->FormationChanged();
}
