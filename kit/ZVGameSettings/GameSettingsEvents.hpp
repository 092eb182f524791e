// Static hub of the remote settings: a settings document was taken from the backend or a fresh cache
// entry. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVGameSettings {

class GameSettingsEvents {
public:
    GameSettingsEvents() = delete;

    using BasicEvent = eng::Event<>::Handler;

    // Add and remove swap the subscriber list, so they need no lock.
    static eng::Event<> GameSettingsUpdated;
    // Subscribers run in subscription order; one that throws is logged and the others still run.
    static void SendGameSettingsUpdatedEvent();
};

} // namespace ZVGameSettings
