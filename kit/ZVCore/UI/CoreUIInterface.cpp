#include "kit/ZVCore/UI/CoreUIInterface.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"

namespace ZVCore {

void CoreUIInterface::SetCanvas(eng::Canvas* canvas) {
    m_canvas = canvas;
    CoreEvents::SendOnCanvasChangedEvent();
}

void CoreUIInterface::SetCanvasToDontDestroy() {
    eng::Canvas* canvas = m_canvas.Get();
    if (!canvas) return;
    eng::Object& object = canvas->Owner();
    // Persistence applies to a whole root tree, so a canvas without a parent marks itself.
    eng::Object* parent = object.Parent();
    (parent ? *parent : object).SetPersistent(true);
}

} // namespace ZVCore
