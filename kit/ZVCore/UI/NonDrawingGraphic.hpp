// An invisible UI graphic: it paints nothing but is still a raycast target, so it catches touches over
// its rectangle (blockers, enlarged press areas). Needs eng_ui.
#pragma once

#include "engine/ui/UIGraphic.hpp"

namespace ZVCore {

class NonDrawingGraphic : public eng::UIGraphic {
protected:
    void Paint(eng::UIPaintContext& /*context*/, const eng::PixelRect& /*screenRect*/,
               const eng::Colour& /*multiply*/) const override {}
};

} // namespace ZVCore
