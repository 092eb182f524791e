// Easing curves for tweens: map a segment's progress in [0, 1] to a blend factor (the back curves
// overshoot). Pure functions, no dependencies.
#pragma once

#include <cstdint>

namespace eng {

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    // Holds the start value until the segment ends.
    Step,
};

// `t` outside [0, 1] (or NaN) is clamped first; every curve gives 0 at 0 and 1 at 1.
[[nodiscard]] float EaseValue(Ease ease, float t) noexcept;

} // namespace eng
