/*
 * Runs two reward popups: one unlocks a formation as soon as it is claimed, the other adds a
 * special unit to the player's army after a rewarded ad. Config must come before the claim, since
 * it stores the id that the claim acts on. Flags keep repeated presses from paying twice. The unit
 * popup's ad callbacks can arrive after the popup is gone, so they carry what the payment needs
 * themselves.
 */
#include "game/UI/ArmyPopUps.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/Random.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/GameText.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

#include <algorithm>
#include <utility>

void PopUpFormationUnlocked::Config(std::string_view /*image*/, std::string_view id,
                                    std::string_view nameKey) {
    // The formation's image is its name's sprite on this platform: the name is what shows.
    m_clientID = id;
    if (eng::UIText* name = m_displayName.Get()) name->SetText(GameText(nameKey));
}

void PopUpFormationUnlocked::OnClaimPressed() {
    if (m_claimed) return;
    // Set before any other work, so a second press, even one made while the popup is closing, does
    // nothing.
    m_claimed = true;
    // An empty id or an already unlocked formation skips the unlock and its event, but the popup
    // still closes and the closing event is still sent.
    if (FormationManager* formations = FormationManager::Instance();
        formations && !m_clientID.empty() && !formations->HasUnlockedFormation(m_clientID)) {
        formations->UnlockFormation(m_clientID);
        FormationManager::FormationUnlocked.Raise();
    }
    Close(true);
    GameplayEvents::SendFormationPopUpClosed();
}

// ---- special unit ----

void PopUpRewardUnit::OnCreate() {
    // Either ad event ends the wait, which lets the claim button work again if no reward was paid.
    m_adShown = ZVCore::AdEvents::AdShown.Subscribe(this, "unit ad shown",
                                                    [this](const std::string&) { m_adPending = false; });
    m_adFailed =
        ZVCore::AdEvents::AdFailedShow.Subscribe(this, "unit ad failed", [this] { m_adPending = false; });
}

void PopUpRewardUnit::OnDestroy() {
    PopUpBase::OnDestroy();
    // The subscribed closures hold a raw pointer to this popup, so they must be removed before it
    // goes away.
    ZVCore::AdEvents::AdShown.Unsubscribe(m_adShown);
    ZVCore::AdEvents::AdFailedShow.Unsubscribe(m_adFailed);
}

void PopUpRewardUnit::Config(std::string_view unitId) {
    // The check for an empty list comes before the pick, as there would be no valid index to draw.
    if (eng::UIText* title = m_titleText.Get(); title && !m_titles.empty()) {
        const int pick = eng::Random::Range(0, static_cast<int>(m_titles.size()));
        title->SetText(GameText(m_titles[static_cast<std::size_t>(pick)]));
    }
    const auto entry = std::find_if(m_unitSpriteIds.begin(), m_unitSpriteIds.end(),
                                    [unitId](const UnitSpriteIds& unit) { return unit.clientID == unitId; });
    // An id without an entry leaves the image's current sprite in place.
    if (entry != m_unitSpriteIds.end()) {
        if (eng::UIImage* image = m_displayImage.Get()) image->SetSprite(entry->sprite);
    }
    if (eng::UIText* unlock = m_unlockText.Get())
        unlock->SetText(GameText(entry != m_unitSpriteIds.end() ? entry->LocalKeyID : ""));
    m_clientID = unitId;
    // Counts an offer on each Config call, whether or not the unit was found or the ad is ever
    // watched.
    ZVCore::Zorvel::IncreaseRewardAdOfferedCount();
}

void PopUpRewardUnit::OnClaimPressed() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto extra =
        settings && settings->gameplaySettings ? settings->gameplaySettings->extraUnitsSettings : nullptr;
    // A press is ignored when the extra unit settings are absent, while an ad is pending, or once
    // the reward has been paid.
    if (!extra || m_adPending || *m_rewarded) return;
    // Stays empty for any unit other than cavalry and archers, and when the matching setting has
    // no value.
    std::string location;
    if (m_clientID == TeamsManager::CAVALRY_CLIENT_ID)
        location = extra->adLocationCavalry.value_or("");
    else if (m_clientID == TeamsManager::ARCHER_CLIENT_ID)
        location = extra->adLocationArcher.value_or("");
    // Raised before the ad is requested: if a callback ran during the call, setting it afterwards
    // would leave the popup waiting and block further claims.
    m_adPending = true;
    // The closures hold a handle in place of a raw pointer, and copies of the unit id and the
    // reward flag, so they touch the popup only if it still exists.
    const eng::Handle<PopUpRewardUnit> self(*this);
    ZVCore::Zorvel::ShowRewardAd(
        location,
        [self, rewarded = m_rewarded, unit = m_clientID] {
            // The watched ad pays even when the popup has gone meanwhile; never twice.
            if (!std::exchange(*rewarded, true)) {
                if (TeamsManager* teams = TeamsManager::Instance())
                    teams->AddUnitToFriendlyArmy(unit);
                else
                    eng::Log(eng::LogLevel::Error, "PopUpRewardUnit", "no army to add the unit to: " + unit);
            }
            // Reached on a repeated callback too, so the popup closes even when the reward had
            // already been given.
            if (PopUpRewardUnit* popup = self.Get()) {
                popup->m_adPending = false;
                popup->Close(true);
            }
        },
        // A failed ad leaves the popup open for another try or its own close button.
        [self] {
            if (PopUpRewardUnit* popup = self.Get()) popup->m_adPending = false;
        });
}
