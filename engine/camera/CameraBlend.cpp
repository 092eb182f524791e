/*
 * Turns blend progress or elapsed time into a weight for the incoming shot. The overload taking a
 * definition handles cuts first, then divides elapsed time by the length and hands the progress to
 * the curve overload.
 */
#include "engine/camera/CameraBlend.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace eng {

float BlendWeight(BlendCurve curve, float t) noexcept {
    // From here on t is below 1 and not NaN; the next test removes zero and below.
    if (curve == BlendCurve::Cut || std::isnan(t) || t >= 1.0f) return 1.0f;
    if (!(t > 0.0f)) return 0.0f;
    switch (curve) {
    case BlendCurve::Linear:
        return t;
    case BlendCurve::EaseIn:
        return t * t;
    case BlendCurve::EaseOut:
        return t * (2.0f - t);
    case BlendCurve::EaseInOut:
        // Flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.156.
        return t * t * (3.0f - 2.0f * t);
    case BlendCurve::Cut:
        break;
    }
    return 1.0f;
}

bool IsCut(const BlendDefinition& blend) noexcept {
    return blend.curve == BlendCurve::Cut || !(blend.seconds > 0.0f) || !std::isfinite(blend.seconds);
}

float BlendWeight(const BlendDefinition& blend, float elapsed) noexcept {
    // Must come before the division, which needs a finite length above zero.
    if (IsCut(blend)) return 1.0f;
    return BlendWeight(blend.curve, elapsed / blend.seconds);
}

std::optional<BlendCurve> BlendCurveByName(std::string_view name) noexcept {
    static constexpr std::array<std::pair<std::string_view, BlendCurve>, 5> NAMES{{
        {"Cut", BlendCurve::Cut},
        {"Linear", BlendCurve::Linear},
        {"EaseIn", BlendCurve::EaseIn},
        {"EaseOut", BlendCurve::EaseOut},
        {"EaseInOut", BlendCurve::EaseInOut},
    }};
    // The match is exact, including case.
    for (const auto& [key, curve] : NAMES) {
        if (key == name) return curve;
    }
    return std::nullopt;
}

} // namespace eng
