// The game's view of level progress: the current level and stage and the stage's start, completion and
// failure, all through the facade's progress access (0 and nothing while there is none). Needs the kit's
// facade.
#pragma once

class GameProgressManager {
public:
    GameProgressManager() = delete;

    [[nodiscard]] static int CurrentLevel();
    [[nodiscard]] static int CurrentStage();
    // The current stage of the current level, no level id.
    static void StartStage();
    // Score -1 = none. True when the stage completed the level (the stage is then 0, the level one on).
    static bool CompleteStage(int levelSize, int score);
    static void FailStage();
    static void OverrideLevel(int level);
    static void OverrideStage(int stage);
};
