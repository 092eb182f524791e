// Small pure helpers of the game: angle unwinding, vector length limit, key interpolation, lerps and
// ordinal numbers. Needs GLM only.
#pragma once

#include <span>
#include <string>

#include <glm/vec3.hpp>

namespace Dravolk {

class Utils {
public:
    Utils() = delete;

    // `a` (degrees) moved into [-180, 180] by whole turns; 0 for a non-finite angle.
    [[nodiscard]] static float UnwindAngle(float a) noexcept;

    // `v` when its length is at most `maxMagnitude`, else `v` scaled to that length (zero for a vector
    // of length at most 0.00001).
    [[nodiscard]] static glm::vec3 LimitMagnitude(glm::vec3 v, float maxMagnitude) noexcept;

    // minValue + (maxValue - minValue) x clamp((key - minKey) / (maxKey - minKey), 0, 1). With
    // minKey == maxKey the factor steps from 0 to 1 at the key.
    [[nodiscard]] static float KeyInterpolate(float key, float minKey, float maxKey, float minValue,
                                              float maxValue) noexcept;

    // a + (b - a) x p; p is not clamped.
    [[nodiscard]] static glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float p) noexcept;

    // Piecewise-linear curve through (keys[i], values[i]): for the first i with
    // keys[i] <= inKey < keys[i+1] the value between values[i] and values[i+1]; 0 outside every
    // interval (the last key included). Extra entries of the longer list are ignored.
    [[nodiscard]] static float EvaluateLerpCurve(std::span<const float> keys, std::span<const float> values,
                                                 float inKey) noexcept;

    // "1st", "2nd", "3rd", "4th", "11th", "21st", ...
    [[nodiscard]] static std::string OrdinalNumber(int n);
};

} // namespace Dravolk
