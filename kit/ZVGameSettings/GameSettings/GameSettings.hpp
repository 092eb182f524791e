// The remote settings document: every remote tuning section of the kit and the game. Standard library
// only for now.
#pragma once

namespace ZVGameSettings::GameSettings {

// Least form: filled in with remote settings.
// No sections yet, so every section reads as missing.
class GameSettings {
public:
    GameSettings() = default;
    virtual ~GameSettings() = default;
};

} // namespace ZVGameSettings::GameSettings
