// Timed routines that move, scale, rotate and fade things, for a caller to start on one of its own
// components (so they stop with it). Each frame of an interpolation adds the scaled frame time; the end
// step runs one frame after the last interpolated value. Targets are weak: a routine whose target is
// gone ends quietly without its finished callback. Needs eng_core, eng_routines, eng_ui. Main thread.
//
//   StartRoutine(CoroutineUtils::MoveTo(object, from, to, 0.5f, {}, [] { ... }, true));
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/routines/Routine.hpp"

#include <functional>

#include <glm/vec3.hpp>

namespace eng {
class Object;
class UIImage;
} // namespace eng

namespace ZVGameplay {

// Easing: maps progress to a blend factor; empty means the progress itself.
using Curve = std::function<float(float)>;

class CoroutineUtils {
public:
    CoroutineUtils() = delete;

    using Callback = std::function<void()>;
    using FloatCallback = std::function<void(float)>;
    using VectorCallback = std::function<void(glm::vec3)>;
    using ColourCallback = std::function<void(eng::Colour)>;

    static eng::Routine Delay(float delayInSeconds, Callback finishedCallback);
    static eng::Routine DelayRealTime(float delayInSeconds, Callback finishedCallback);

    // World / local position and local scale; these three set the exact end value at the end.
    static eng::Routine MoveTo(eng::Handle<eng::Object> transform, glm::vec3 origin, glm::vec3 target,
                               float duration, Curve curve, Callback finishedCallback, bool clamp);
    static eng::Routine MoveToLocal(eng::Handle<eng::Object> transform, glm::vec3 origin, glm::vec3 target,
                                    float duration, Curve curve, Callback finishedCallback, bool clamp);
    static eng::Routine ScaleTo(eng::Handle<eng::Object> transform, glm::vec3 startScale, glm::vec3 endScale,
                                float duration, Curve curve, Callback finishedCallback, bool clamp);

    // From the current world rotation to `targetRot` (Euler degrees) at `rotationSpeed` turns per second.
    static eng::Routine Rotate(eng::Handle<eng::Object> transform, glm::vec3 targetRot, float rotationSpeed,
                               Curve curve, Callback finishedCallback);
    // Linear quaternion blend over `duration`; a duration of 0 or less sets the target at once.
    static eng::Routine RotateOverTime(eng::Handle<eng::Object> transform, glm::vec3 targetRot,
                                       float duration, Curve curve, Callback finishedCallback, bool clamp);

    // Values through callbacks; the finished callback gets the end value, which is not applied itself.
    static eng::Routine LerpFloat(float startValue, float endValue, float duration,
                                  FloatCallback valueChangedCallback, FloatCallback finishedCallback,
                                  Curve curve, bool clamp);
    static eng::Routine LerpVector(glm::vec3 startValue, glm::vec3 endValue, float duration,
                                   VectorCallback valueChangedCallback, Curve curve,
                                   VectorCallback finishedCallback, bool clamp);
    static eng::Routine LerpColour(eng::Colour startColour, eng::Colour endColour, float duration,
                                   ColourCallback valueChangedCallback, Curve curve,
                                   ColourCallback finishedCallback, bool clamp);

    static eng::Routine LerpImageColour(eng::Handle<eng::UIImage> image, eng::Colour startColour,
                                        eng::Colour endColour, float duration, Curve curve,
                                        Callback finishedCallback, bool clamp);
    // The image's colour as it is now, with only its alpha animated.
    static eng::Routine LerpAlpha(eng::Handle<eng::UIImage> image, float startAlpha, float endAlpha,
                                  float duration, Curve curve, Callback finishedCallback, bool clamp);
};

} // namespace ZVGameplay
