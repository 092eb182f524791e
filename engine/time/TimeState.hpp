// Engine-side view of the frame time that Time exposes (internal to eng_core).
#pragma once

#include "engine/time/Time.hpp"

#include <cstdint>
#include <optional>

namespace eng {

struct Time::State {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double scaledTime = 0.0;
    double fixedTime = 0.0;
    double unscaledTime = 0.0;
    double realtime = 0.0;
    double levelLoadTime = 0.0;
    std::uint64_t frameCount = 0;
    std::uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.01f;
    float maxFixedCatchUp = 0.25f;
    int targetFrameRate = -1;
    // Wall clock: system, or fixed at `epochBaseMs` when realtime was `epochBaseRealtime`.
    std::optional<std::int64_t> epochBaseMs;
    double epochBaseRealtime = 0.0;
    std::optional<int> utcOffsetSeconds;
};

} // namespace eng
