// Timed helpers a game component runs on itself: a delay in real time and tweens of a position, a local
// scale, a rotation, a float and a vector. Needs eng_core, eng_routines and eng_time.
//
//   StartRoutine(CoroutineHelpers::MoveTo(object, from, to, 0.1f, [] { ... }, true));
//
// Each returns a routine; the caller starts it on one of its own components, so it ends early when that
// component is destroyed or stops its routines. Starting runs the first step at once; then one step per
// frame. Tweens run on scaled time (they slow down and stop with the time scale); Delay does not.
// A tween whose target object is destroyed ends quietly at its next step, without its callback.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

#include <functional>

#include <glm/vec3.hpp>

namespace eng {
class Object;
}

// Maps a tween's progress t to its blend factor. Empty where an operation says the curve may be.
using TweenCurve = std::function<float(float)>;

class CoroutineHelpers {
public:
    CoroutineHelpers() = delete;

    using Action = std::function<void()>;
    using FloatAction = std::function<void(float)>;
    using VectorAction = std::function<void(glm::vec3)>;

    // Waits `delay` seconds of real (unscaled) time, then calls `callBack`.
    static eng::Routine Delay(Action callBack, float delay);

    // World position from `origin` to `target`. Each step: once the scaled time spent exceeds
    // `duration`, the position is set to `target` exactly, `callBack` (may be empty) runs and the routine
    // ends; otherwise the time grows by the frame's scaled dt and the position becomes
    // origin + t (target - origin), t = time / duration, clamped to [0, 1] with `clamp`. So with `clamp`
    // the target is reached in the step in which the time passes `duration`, and the exact set and the
    // callback come one frame later. `duration` must be positive when `clamp` is off.
    static eng::Routine MoveTo(eng::Handle<eng::Object> target, glm::vec3 origin, glm::vec3 targetPosition,
                               float duration, Action callBack, bool clamp);
    // As MoveTo with the factor curve(t) (clamped with `clamp`); an empty curve gives t.
    static eng::Routine MoveTo(eng::Handle<eng::Object> target, glm::vec3 origin, glm::vec3 targetPosition,
                               float duration, TweenCurve curve, Action callBack, bool clamp);

    // Local scale from `startScale` to `endScale`, stepped as MoveTo.
    static eng::Routine ScaleTo(eng::Handle<eng::Object> target, glm::vec3 startScale, glm::vec3 endScale,
                                float duration, Action callBack, bool clamp);
    static eng::Routine ScaleTo(eng::Handle<eng::Object> target, glm::vec3 startScale, glm::vec3 endScale,
                                float duration, TweenCurve curve, Action callBack, bool clamp);

    // World rotation from the current one to the Euler angles `targetRot` (degrees), at `rotationSpeed`
    // of the turn per second (a full turn takes 1 / rotationSpeed s). The first step applies the start;
    // each later one advances t by scaled dt x rotationSpeed; at t >= 1 the end is set exactly and
    // `callBack` (may be empty) runs. The curve variant interpolates at curve(t) (the curve is required;
    // an empty one acts as t).
    static eng::Routine Rotate(eng::Handle<eng::Object> target, glm::vec3 targetRot, float rotationSpeed,
                               Action callBack);
    static eng::Routine Rotate(eng::Handle<eng::Object> target, glm::vec3 targetRot, float rotationSpeed,
                               TweenCurve curve, Action callBack);

    // Calls `valueChangedCallback` each step with start + factor (end - start), stepped as MoveTo; at the
    // end `finishedCallback` (may be empty) gets `endValue`.
    static eng::Routine LerpFloat(float startValue, float endValue, float duration, TweenCurve curve,
                                  FloatAction valueChangedCallback, FloatAction finishedCallback, bool clamp);
    static eng::Routine LerpFloat(float startValue, float endValue, float duration,
                                  FloatAction valueChangedCallback, FloatAction finishedCallback, bool clamp);
    static eng::Routine LerpVector(glm::vec3 startValue, glm::vec3 endValue, float duration,
                                   VectorAction valueChangedCallback, VectorAction finishedCallback,
                                   bool clamp);
};
