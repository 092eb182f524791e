// Colours for drawing: straight (not premultiplied) RGBA, each channel 0..1.
#pragma once

#include <glm/vec4.hpp>

namespace eng {

using Colour = glm::vec4;

} // namespace eng
