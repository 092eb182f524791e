// UI event hub: popup shown/closed with the number of active popups after the change. Static multicast
// events; subscribers' exceptions reach the sender. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <cstdint>

namespace ZVCore {

class UIEvents {
public:
    UIEvents() = delete;

    using BasicEvent1ArgInt = eng::Event<std::int32_t>::Handler;

    static eng::Event<std::int32_t> PopUpShown;
    static eng::Event<std::int32_t> PopUpClosed;

    static void SendPopUpShownEvent(std::int32_t activePopups);
    static void SendPopUpClosedEvent(std::int32_t activePopups);
};

} // namespace ZVCore
