// A property tween over normalised state time: (time, value) keys in time order, eased between
// neighbours. Works for float, glm::vec3 and glm::vec4 (colours). Needs GLM.
#pragma once

#include "engine/animation/Easing.hpp"

#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <vector>

namespace eng {

template <class T> struct TweenKey {
    float time = 0.0f; // normalised: 0 = state start, 1 = end of the pass
    T value{};
};

template <class T> struct TweenTrack {
    std::vector<TweenKey<T>> keys{}; // the controller sorts them by time
    Ease ease = Ease::Linear;        // applied to every segment

    [[nodiscard]] bool Empty() const noexcept { return keys.empty(); }

    // Before the first key: its value; after the last: the last value. Empty track: T{}.
    [[nodiscard]] T Sample(float time) const {
        if (keys.empty()) return T{};
        if (!(time > keys.front().time)) return keys.front().value;
        if (time >= keys.back().time) return keys.back().value;
        const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                           [](float t, const TweenKey<T>& key) { return t < key.time; });
        const auto prev = next - 1;
        const float span = next->time - prev->time;
        if (!(span > 0.0f)) return next->value;
        const float blend = EaseValue(ease, (time - prev->time) / span);
        return glm::mix(prev->value, next->value, blend);
    }
};

} // namespace eng
