/*
 * Every frame turns the held state of button 0 into the global time scale, so a scale set
 * elsewhere lasts only until the next update; without an input object the button counts as
 * released and the scale returns to 1.
 */
#include "game/Gameplay/GameController.hpp"

#include "engine/scenes/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"

void GameController::OnUpdate() {
    const eng::Input* input = eng::Input::Find();
    DoSlowMotionIfPressing(input && input->Held(0));
}

void GameController::DoSlowMotionIfPressing(bool pressing) {
    m_pressing = pressing;
    eng::Time::SetTimeScale(m_pressing ? SLOW_MOTION_SCALE : 1.0f);
}

void GameController::Restart() {
    eng::SceneManager::Get().LoadScene(TEST_SCENE);
}

void GameController::LaunchAttach() {
    GameplayEvents::SendBattleStart();
}

void GameController::AddSoldier() {
    if (TeamsManager* teams = TeamsManager::Instance()) teams->AddSoldier(0, false);
}
