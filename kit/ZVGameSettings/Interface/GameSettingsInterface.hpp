// Scene component that supplies the app's default settings document. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"

#include <memory>

namespace ZVGameSettings {
class GameSettingsScriptable;
}

namespace ZVGameSettings::Interface {

// Least form: filled in with remote settings.
class GameSettingsInterface : public eng::Component, public GameSettingsManager::IDelegate {
public:
    // The settings asset's document; none yet (the asset arrives with the settings classes).
    [[nodiscard]] std::shared_ptr<GameSettings::GameSettings> GetGameSettings() override { return nullptr; }

    // Editor-set.
    std::shared_ptr<GameSettingsScriptable> m_gameSettingsScriptable;
};

} // namespace ZVGameSettings::Interface
