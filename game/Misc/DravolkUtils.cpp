/*
 * Stateless arithmetic helpers that give edge inputs a defined result.
 */
#include "game/Misc/DravolkUtils.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>

namespace Dravolk {

float Utils::UnwindAngle(float a) noexcept {
    if (!std::isfinite(a)) return 0.0f;
    float unwound = std::fmod(a, 360.0f);
    // fmod keeps the sign and leaves less than one turn, so one correction is enough: 270 becomes
    // -90, and -270 becomes 90.
    if (unwound > 180.0f) unwound -= 360.0f;
    if (unwound < -180.0f) unwound += 360.0f;
    return unwound;
}

glm::vec3 Utils::LimitMagnitude(glm::vec3 v, float maxMagnitude) noexcept {
    // Compares squares, which spares short vectors the square root.
    if (glm::dot(v, v) <= maxMagnitude * maxMagnitude) return v;
    const float length = glm::length(v);
    if (!(length > 0.00001f)) return glm::vec3(0.0f);
    return v / length * maxMagnitude;
}

float Utils::KeyInterpolate(float key, float minKey, float maxKey, float minValue, float maxValue) noexcept {
    float factor = 0.0f;
    // Equal keys would divide by zero, so the factor jumps instead.
    if (maxKey == minKey) {
        factor = key >= maxKey ? 1.0f : 0.0f;
    } else {
        factor = (key - minKey) / (maxKey - minKey);
        // clamp would let a NaN through; it counts as 0 here.
        factor = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
    }
    return minValue + (maxValue - minValue) * factor;
}

glm::vec3 Utils::Lerp(glm::vec3 a, glm::vec3 b, float p) noexcept {
    return a + (b - a) * p;
}

float Utils::EvaluateLerpCurve(std::span<const float> keys, std::span<const float> values,
                               float inKey) noexcept {
    const std::size_t count = std::min(keys.size(), values.size());
    // Written as i + 1 < count because count - 1 would wrap around for empty lists.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // An empty interval (equal keys) never matches, so the division is safe.
        if (keys[i] <= inKey && inKey < keys[i + 1]) {
            return values[i] + (inKey - keys[i]) / (keys[i + 1] - keys[i]) * (values[i + 1] - values[i]);
        }
    }
    return 0.0f;
}

std::string Utils::OrdinalNumber(int n) {
    std::string text = std::to_string(n);
    const int lastDigit = n % 10;
    // 10 to 19 take "th" whatever their last digit: 12 gives "12th", 22 gives "22nd". Negative
    // numbers have a remainder below 1 and take "th" too.
    if ((n >= 10 && n <= 19) || lastDigit < 1 || lastDigit > 3) return text + "th";
    if (lastDigit == 1) return text + "st";
    if (lastDigit == 2) return text + "nd";
    return text + "rd";
}

} // namespace Dravolk
