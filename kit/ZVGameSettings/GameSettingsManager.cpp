#include "kit/ZVGameSettings/GameSettingsManager.hpp"

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

namespace ZVGameSettings {

GameSettingsManager::GameSettingsManager() = default;
GameSettingsManager::~GameSettingsManager() = default;

void GameSettingsManager::Initialise(IDelegate* del) {
    if (del) m_gameSettings = del->GetGameSettings();
    if (!m_gameSettings) m_gameSettings = std::make_shared<GameSettings::GameSettings>();
}

} // namespace ZVGameSettings
