/*
 * Defines the static event that tells subscribers a settings document was taken, and the one call
 * that raises it.
 */
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

namespace ZVGameSettings {

eng::Event<> GameSettingsEvents::GameSettingsUpdated{eng::STATIC_HUB,
                                                     "GameSettingsEvents.GameSettingsUpdated"};

void GameSettingsEvents::SendGameSettingsUpdatedEvent() {
    GameSettingsUpdated.Raise();
}

} // namespace ZVGameSettings
