#include "kit/ZVCore/Events/UIEvents.hpp"

namespace ZVCore {

eng::Event<std::int32_t> UIEvents::PopUpShown{eng::STATIC_HUB, "UIEvents.PopUpShown"};
eng::Event<std::int32_t> UIEvents::PopUpClosed{eng::STATIC_HUB, "UIEvents.PopUpClosed"};

void UIEvents::SendPopUpShownEvent(std::int32_t activePopups) {
    PopUpShown.RaiseUnguarded(activePopups);
}

void UIEvents::SendPopUpClosedEvent(std::int32_t activePopups) {
    PopUpClosed.RaiseUnguarded(activePopups);
}

} // namespace ZVCore
