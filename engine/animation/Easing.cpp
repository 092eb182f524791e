/*
 * Maps a segment's progress to a blend factor, one polynomial per curve; TweenTrack::Sample passes
 * the result to glm::mix between two neighbouring keys.
 */
#include "engine/animation/Easing.hpp"

namespace eng {

namespace {

// Overshoot of the back curves (about 10 %).
constexpr float BACK = 1.70158f;

} // namespace

float EaseValue(Ease ease, float t) noexcept {
    if (!(t > 0.0f)) return 0.0f; // NaN too
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        const float u = 1.0f - t;
        return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InBack:
        // Dips below 0 before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so
        // the blend briefly leaves the range between its keys.
        return t * t * ((BACK + 1.0f) * t - BACK);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return 1.0f + u * u * ((BACK + 1.0f) * u + BACK);
    }
    case Ease::Step:
        // The jump to 1 comes from the t >= 1 test above.
        return 0.0f;
    }
    return t;
}

} // namespace eng
