// Which UI graphic is under a screen point. Needs eng_core.
#pragma once

#include <glm/vec2.hpp>

namespace eng {

class UIGraphic;

// The top-most raycast target under the point (pixels, y up): root canvases from the highest sorting order
// down, inside one the last drawn first. Skipped: inactive objects, disabled graphics and canvases, and
// graphics under a UIGroup that does not block raycasts. Null when the point is over no UI.
[[nodiscard]] UIGraphic* HitTestUI(glm::vec2 screenPoint);

} // namespace eng
