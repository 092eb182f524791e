/*
 * Gives each graphic its rectangle on creation and works out its colour.
 */
#include "engine/ui/UIGraphic.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UISelectable.hpp"

namespace eng {

void UIGraphic::OnCreate() {
    UIRect::Of(Owner());
}

UIRect& UIGraphic::Rect() const {
    return UIRect::Of(Owner());
}

Colour UIGraphic::TintedColour() const {
    // With no control to take a tint from, the plain colour is used.
    if (const UISelectable* source = m_tintSource.Get()) return m_colour * source->CurrentTint();
    return m_colour;
}

} // namespace eng
