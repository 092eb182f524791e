// Static hub of the remote settings: a new document arrived. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVGameSettings {

// Least form: filled in with remote settings.
class GameSettingsEvents {
public:
    GameSettingsEvents() = delete;

    static eng::Event<> GameSettingsUpdated;
    static void SendGameSettingsUpdatedEvent();
};

} // namespace ZVGameSettings
