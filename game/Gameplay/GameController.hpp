// A test controller for trying battles by hand: slow motion while the primary button is held, launching
// the battle, adding a soldier, restarting the test scene. Not part of the game's flow. Needs the input,
// the teams manager and the gameplay events.
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

class GameController final : public ZVCore::MonoSingleton<GameController> {
public:
    static constexpr float SLOW_MOTION_SCALE = 0.2f;
    static constexpr const char* TEST_SCENE = "testScene";

    // Time scale 0.2 while pressing, else 1.
    void DoSlowMotionIfPressing(bool pressing);
    void Restart();
    void LaunchAttach();
    void AddSoldier();

protected:
    void Init() override {}
    void OnUpdate() override;

private:
    bool m_pressing = false;
};
