// Turns its object about the screen axis at a steady rate in unscaled time, so a loading spinner keeps
// turning while the game's time is paused. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace content {

class Spinner : public eng::Component {
public:
    // Editor-set: degrees per second, clockwise on screen.
    float m_degreesPerSecond = 270.0f;

protected:
    void OnUpdate() override;
};

} // namespace content
