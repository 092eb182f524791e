// Raised after every custom event handed to the attribution SDK. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <map>
#include <string>

namespace ZVAttribution {

class AttrivoEvents {
public:
    AttrivoEvents() = delete;
    static inline eng::Event<const std::string&, const std::map<std::string, std::string>&>
        AttrivoRegisteredEvent{eng::STATIC_HUB, "AttrivoEvents.AttrivoRegisteredEvent"};
};

} // namespace ZVAttribution
