#include "game/UI/ArmyPopUps.hpp"

#include "engine/ui/UIText.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Misc/GameText.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

void PopUpFormationUnlocked::Config(std::string_view /*image*/, std::string_view id,
                                    std::string_view nameKey) {
    // The formation's image is its name's sprite on this platform: the name is what shows.
    m_clientID = id;
    if (eng::UIText* name = m_displayName.Get()) name->SetText(GameText(nameKey));
}

void PopUpFormationUnlocked::OnClaimPressed() {
    if (m_claimed) return;
    m_claimed = true;
    if (FormationManager* formations = FormationManager::Instance();
        formations && !m_clientID.empty() && !formations->HasUnlockedFormation(m_clientID)) {
        formations->UnlockFormation(m_clientID);
        FormationManager::FormationUnlocked.Raise();
    }
    Close(true);
    GameplayEvents::SendFormationPopUpClosed();
}
