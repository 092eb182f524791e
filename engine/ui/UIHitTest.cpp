#include "engine/ui/UIHitTest.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIGraphic.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/detail/UITree.hpp"

namespace eng {

UIGraphic* HitTestUI(glm::vec2 screenPoint) {
    // Walk in draw order and keep the last hit: that is the one drawn on top.
    UIGraphic* top = nullptr;
    auto test = [&](Object& object, const detail::UIGroupState& state) {
        if (!state.blocksRaycasts) return;
        for (UIGraphic* graphic : object.GetComponents<UIGraphic>()) {
            if (graphic->RaycastTarget() && graphic->IsActiveAndEnabled() &&
                graphic->Rect().ContainsScreenPoint(screenPoint))
                top = graphic;
        }
    };
    for (Canvas* canvas : Canvas::RootCanvases())
        detail::WalkUI(canvas->Owner(), {}, test);
    return top;
}

} // namespace eng
