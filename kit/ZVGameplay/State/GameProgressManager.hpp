// The gameplay kit's facade over level progress: the game's stage start, completion and failure and the
// level and stage indices, all through the facade's progress access. Needs zv_core (facade, singleton).
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

namespace ZVGameplay {

class GameProgressManager final : public ZVCore::MonoSingleton<GameProgressManager> {
public:
    // 0 without a progress manager.
    [[nodiscard]] static int CurrentLevel();
    [[nodiscard]] static int CurrentStage();

    void StartStage();
    // True when the stage completed the level.
    bool CompleteStage(int levelSize, int score);
    void FailStage();
    void OverrideLevel(int level);
    void OverrideStage(int stage);

protected:
    void Init() override {}
};

} // namespace ZVGameplay
