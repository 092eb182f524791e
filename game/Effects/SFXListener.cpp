/*
 * Turns battle and upgrade events into sounds from the app's sound list. Its handlers fetch the
 * list anew on each event, do nothing when it is null, and pass the picked clip on to GameSounds.
 * The charge cry and the celebration share the size classes of GetTeamSize but feed it different
 * counts: the army number at battle start, the winners still alive at round end. OnDestroy has to
 * mirror OnCreate, as the events hold on to this object in between.
 */
#include "game/Effects/SFXListener.hpp"

#include "game/Effects/GameSounds.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <algorithm>
#include <vector>

void SFXListener::OnCreate() {
    // A lambda cannot be named again for removal, so the returned token is kept. The lambda
    // captures this and must not outlive the component.
    m_upgradeToken = ZVGameplay::UpgradeManager::UpgradeUpgraded.Subscribe(
        [this](const std::string& id) { OnUpgradeUpgraded(id); });
    GameplayEvents::UpgradeZoomInStart.Subscribe(this, &SFXListener::OnUpgradeZoomInStart);
    GameplayEvents::BattleStart.Subscribe(this, &SFXListener::OnBattleStart);
    GameplayEvents::RoundOver.Subscribe(this, &SFXListener::OnRoundOver);
    GameplayEvents::FinalBlow.Subscribe(this, &SFXListener::OnFinalBlow);
}

void SFXListener::OnDestroy() {
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Unsubscribe(m_upgradeToken);
    // These are removed by the same object and method pair that OnCreate passed, so a subscription
    // added there needs its twin here.
    GameplayEvents::UpgradeZoomInStart.Unsubscribe(this, &SFXListener::OnUpgradeZoomInStart);
    GameplayEvents::BattleStart.Unsubscribe(this, &SFXListener::OnBattleStart);
    GameplayEvents::RoundOver.Unsubscribe(this, &SFXListener::OnRoundOver);
    GameplayEvents::FinalBlow.Unsubscribe(this, &SFXListener::OnFinalBlow);
}

int SFXListener::GetTeamSize(int n) const noexcept {
    // The first match wins, so the thresholds must descend. With the defaults 30, 20, 10 and 5, a
    // count of 12 fails the first two and gives 2; exactly 5 gives 1, and 4 gives 0.
    if (n >= m_xLargeTeamNum) return 4;
    if (n >= m_largeTeamNum) return 3;
    if (n >= m_medTeamNum) return 2;
    if (n >= m_smallTeamNum) return 1;
    return 0;
}

void SFXListener::OnBattleStart() {
    const ZVAudio::AudioSoundList* sounds = GameSounds::List();
    if (!sounds) return;
    GameSounds::PlayOneShot(GameSounds::Pick(sounds->BattleStartSound, "BattleStartSound"));
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    // Without the manager the count is 0, which under the default thresholds means the start sound
    // plays with no cry after it.
    const int n = upgrades ? upgrades->GetArmyNumber() : 0;
    switch (GetTeamSize(n)) {
    case 4:
        GameSounds::PlaySFX(GameSounds::PickRandom(sounds->SoldiersChargeXLarge, "SoldiersChargeXLarge"));
        break;
    case 3:
        GameSounds::PlaySFX(GameSounds::PickRandom(sounds->SoldiersChargeLarge, "SoldiersChargeLarge"));
        break;
    case 2:
        GameSounds::PlaySFX(GameSounds::PickRandom(sounds->SoldiersChargeMedium, "SoldiersChargeMedium"));
        break;
    case 1:
        GameSounds::PlaySFX(GameSounds::PickRandom(sounds->SoldiersChargeSmall, "SoldiersChargeSmall"));
        break;
    default:
        break; // too few soldiers to cry out
    }
}

void SFXListener::OnRoundOver(bool team0Won) {
    const ZVAudio::AudioSoundList* sounds = GameSounds::List();
    if (!sounds) return;
    const TeamsManager* teams = TeamsManager::Instance();
    // Counts survivors of the winning side only: team 0 if it won, else team 1.
    const int n = teams ? teams->TeamLivingCount(team0Won ? 0 : 1) : 0;
    switch (GetTeamSize(n)) {
    case 4:
        GameSounds::PlayOneShot(
            GameSounds::PickRandom(sounds->SoldiersCelebrateXLarge, "SoldiersCelebrateXLarge"));
        break;
    case 3:
        GameSounds::PlayOneShot(
            GameSounds::PickRandom(sounds->SoldiersCelebrateLarge, "SoldiersCelebrateLarge"));
        break;
    case 2:
        GameSounds::PlayOneShot(
            GameSounds::PickRandom(sounds->SoldiersCelebrateMedium, "SoldiersCelebrateMedium"));
        break;
    case 1:
        GameSounds::PlayOneShot(
            GameSounds::PickRandom(sounds->SoldiersCelebrateSmall, "SoldiersCelebrateSmall"));
        break;
    default:
        // Unlike the charge, the smallest class is heard too. Three survivors land here, and so
        // does the count of 0 used when there is no teams manager.
        GameSounds::PlayOneShot(
            GameSounds::PickRandom(sounds->SoldiersCelebrateIndividual, "SoldiersCelebrateIndividual"));
        break;
    }
}

void SFXListener::OnFinalBlow() {
    if (const ZVAudio::AudioSoundList* sounds = GameSounds::List())
        GameSounds::PlayOneShot(GameSounds::Pick(sounds->BattleEndSound, "BattleEndSound"));
}

void SFXListener::OnUpgradeZoomInStart() {
    if (const ZVAudio::AudioSoundList* sounds = GameSounds::List())
        GameSounds::PlayOneShot(GameSounds::Pick(sounds->NewWeapon, "NewWeapon"));
}

// Ids other than the three compared here stay silent.
void SFXListener::OnUpgradeUpgraded(const std::string& id) {
    const ZVAudio::AudioSoundList* sounds = GameSounds::List();
    if (!sounds) return;
    if (id == ProjectUpgradeManager::ARMY_SIZE) {
        GameSounds::PlayOneShot(GameSounds::PickRandom(sounds->UpgradeArmyEffects, "UpgradeArmyEffects"));
    } else if (id == ProjectUpgradeManager::WEAPON) {
        // Only a tier whose zoom-in already ran: the zoom-in itself plays NewWeapon.
        const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
        const int tier = upgrades ? upgrades->GetWeaponLevel() : 0;
        const std::vector<std::int32_t> seen =
            ZVCore::Zorvel::GetList<std::int32_t>(TeamsManager::UPGRADE_ZOOM_IN_KEY);
        // With tiers 1 and 2 in the list, an upgrade to tier 3 is silent here; a further upgrade
        // event at a listed tier plays UpgradeWeapon.
        if (std::find(seen.begin(), seen.end(), tier) != seen.end())
            GameSounds::PlayOneShot(GameSounds::Pick(sounds->UpgradeWeapon, "UpgradeWeapon"));
    } else if (id == ProjectUpgradeManager::OFFLINE_EARNINGS) {
        GameSounds::PlayOneShot(GameSounds::Pick(sounds->OfflineEarnings, "OfflineEarnings"));
    }
}
