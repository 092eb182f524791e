// The level and stage indices as the battle reads them: the progress manager's through the facade, or
// 0 while there is none. Needs the kit's facade.
#pragma once

// Least form: filled in with game flow.
class GameProgressManager {
public:
    GameProgressManager() = delete;

    [[nodiscard]] static int CurrentLevel();
    [[nodiscard]] static int CurrentStage();
};
