// Named blend curves between two camera shots and a blend's length. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

enum class BlendCurve : std::uint8_t { Cut, Linear, EaseIn, EaseOut, EaseInOut };

struct BlendDefinition {
    BlendCurve curve = BlendCurve::EaseInOut;
    float seconds = 0.5f; // 0 or less (or NaN) is a cut
};

// Weight of the incoming shot at progress t (clamped to [0, 1], NaN reads as 1): 0 at the start, 1 at the
// end. A cut is 1 at once.
[[nodiscard]] float BlendWeight(BlendCurve curve, float t) noexcept;
// Weight after `elapsed` seconds of the blend; a zero-length blend is finished at once.
[[nodiscard]] float BlendWeight(const BlendDefinition& blend, float elapsed) noexcept;
[[nodiscard]] bool IsCut(const BlendDefinition& blend) noexcept;
// "Cut", "Linear", "EaseIn", "EaseOut", "EaseInOut"; anything else is no curve.
[[nodiscard]] std::optional<BlendCurve> BlendCurveByName(std::string_view name) noexcept;

} // namespace eng
