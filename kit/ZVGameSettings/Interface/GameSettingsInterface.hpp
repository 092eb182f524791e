// Scene component that supplies the app's default settings document from its settings asset. Needs
// eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"

#include <memory>

namespace ZVGameSettings::Interface {

class GameSettingsInterface : public eng::Component, public GameSettingsManager::IDelegate {
public:
    // The asset's document itself (not a copy); null without an asset.
    [[nodiscard]] std::shared_ptr<GameSettings::GameSettings> GetGameSettings() override {
        return m_gameSettingsScriptable ? m_gameSettingsScriptable->gameSettings : nullptr;
    }

    // Editor-set: the baked document (GameSettingsScriptable::Load()).
    std::shared_ptr<GameSettingsScriptable> m_gameSettingsScriptable;
};

} // namespace ZVGameSettings::Interface
