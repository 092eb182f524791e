/*
 * Steps values over time as coroutines, one step per frame. The public move and scale calls only
 * choose a curve and a setter and hand over to TransformTween; the float and vector calls share
 * ValueTween in the same way, while Delay and Rotate are coroutines themselves. Arguments are
 * taken by value because a coroutine keeps its parameters across suspensions, where a reference
 * could dangle. Object tweens hold a handle and resolve it again after each wait.
 */
#include "game/Misc/CoroutineHelpers.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>

namespace {

// Progress of a tween after `journey` scaled seconds. A non-positive duration is over at once, so no
// step divides by zero.
float Progress(float journey, float duration, bool clamp) {
    // Written as a negation so that a NaN duration also counts as over.
    if (!(duration > 0.0f)) return 1.0f;
    const float t = journey / duration;
    return clamp ? std::clamp(t, 0.0f, 1.0f) : t;
}

float Factor(float t, const TweenCurve& curve, bool clamp) {
    if (!curve) return t;
    const float value = curve(t);
    // Clamped a second time because a curve may leave [0, 1] even when t does not. With clamp off
    // the overshoot is kept, so a value can swing past its end.
    return clamp ? std::clamp(value, 0.0f, 1.0f) : value;
}

// The shared stepping of the position and scale tweens: `apply` writes the value into the transform.
template <class Apply>
eng::Routine TransformTween(eng::Handle<eng::Object> target, glm::vec3 from, glm::vec3 to, float duration,
                            TweenCurve curve, CoroutineHelpers::Action callBack, bool clamp, Apply apply) {
    float journey = 0.0f;
    while (true) {
        // Resolved on every pass, since the object may have been destroyed while the routine was
        // waiting.
        eng::Object* object = target.Get();
        if (object == nullptr) co_return;
        // The test precedes the increment: the exact set and the callback come a frame after the step
        // that passed the duration.
        if (journey > duration) {
            apply(object->GetTransform(), to);
            if (callBack) callBack();
            co_return;
        }
        // Time is added before the value is computed, so the first step already moves off `from`.
        // With duration 0.1 and frames of 0.04 s, t is 0.4, then 0.8, then 1.2 (1 when clamped),
        // and the fourth step sets `to`. While the scaled dt is 0, the tween waits where it is.
        journey += eng::Time::DeltaTime();
        const float factor = Factor(Progress(journey, duration, clamp), curve, clamp);
        apply(object->GetTransform(), from + factor * (to - from));
        co_await eng::NextFrame();
    }
}

void ApplyPosition(eng::Transform& transform, glm::vec3 position) {
    transform.SetPosition(position);
}

void ApplyLocalScale(eng::Transform& transform, glm::vec3 scale) {
    transform.SetLocalScale(scale);
}

// TransformTween's stepping without a target object, so nothing but its owner ends it early. The
// exact end value goes to `finished` alone; `changed` is not called with it, so a caller that
// passes only `changed` may see a last value just past or short of the end.
template <class Value, class Changed, class Finished>
eng::Routine ValueTween(Value from, Value to, float duration, TweenCurve curve, Changed changed,
                        Finished finished, bool clamp) {
    float journey = 0.0f;
    while (true) {
        if (journey > duration) {
            if (finished) finished(to);
            co_return;
        }
        journey += eng::Time::DeltaTime();
        const float factor = Factor(Progress(journey, duration, clamp), curve, clamp);
        if (changed) changed(from + factor * (to - from));
        co_await eng::NextFrame();
    }
}

} // namespace

eng::Routine CoroutineHelpers::Delay(Action callBack, float delay) {
    co_await eng::WaitRealSeconds(delay);
    if (callBack) callBack();
}

eng::Routine CoroutineHelpers::MoveTo(eng::Handle<eng::Object> target, glm::vec3 origin,
                                      glm::vec3 targetPosition, float duration, Action callBack, bool clamp) {
    // The empty curve makes Factor return t itself, which gives linear motion.
    return TransformTween(target, origin, targetPosition, duration, {}, std::move(callBack), clamp,
                          &ApplyPosition);
}

eng::Routine CoroutineHelpers::MoveTo(eng::Handle<eng::Object> target, glm::vec3 origin,
                                      glm::vec3 targetPosition, float duration, TweenCurve curve,
                                      Action callBack, bool clamp) {
    return TransformTween(target, origin, targetPosition, duration, std::move(curve), std::move(callBack),
                          clamp, &ApplyPosition);
}

eng::Routine CoroutineHelpers::ScaleTo(eng::Handle<eng::Object> target, glm::vec3 startScale,
                                       glm::vec3 endScale, float duration, Action callBack, bool clamp) {
    return TransformTween(target, startScale, endScale, duration, {}, std::move(callBack), clamp,
                          &ApplyLocalScale);
}

eng::Routine CoroutineHelpers::ScaleTo(eng::Handle<eng::Object> target, glm::vec3 startScale,
                                       glm::vec3 endScale, float duration, TweenCurve curve, Action callBack,
                                       bool clamp) {
    return TransformTween(target, startScale, endScale, duration, std::move(curve), std::move(callBack),
                          clamp, &ApplyLocalScale);
}

eng::Routine CoroutineHelpers::Rotate(eng::Handle<eng::Object> target, glm::vec3 targetRot,
                                      float rotationSpeed, Action callBack) {
    return Rotate(target, targetRot, rotationSpeed, {}, std::move(callBack));
}

eng::Routine CoroutineHelpers::Rotate(eng::Handle<eng::Object> target, glm::vec3 targetRot,
                                      float rotationSpeed, TweenCurve curve, Action callBack) {
    eng::Object* object = target.Get();
    if (object == nullptr) co_return;
    // The turn starts from the rotation found when the routine runs, not from one the caller
    // passes.
    const glm::quat start = object->GetTransform().Rotation();
    const glm::quat end = eng::EulerToQuat(targetRot);
    float t = 0.0f;
    object->GetTransform().SetRotation(start);
    while (true) {
        // The wait comes first, so the pointer fetched before it is stale and must be resolved
        // again.
        co_await eng::NextFrame();
        object = target.Get();
        if (object == nullptr) co_return;
        t += eng::Time::DeltaTime() * rotationSpeed;
        // Speed 2 with frames of 0.125 s adds 0.25 per step, so the fourth step sets the end. With
        // a speed of zero or less t never reaches 1 and the routine runs until it is stopped.
        if (!(t < 1.0f)) {
            object->GetTransform().SetRotation(end);
            if (callBack) callBack();
            co_return;
        }
        // slerp takes the shorter way round. The curve's value is not clamped here, unlike in the
        // other tweens.
        object->GetTransform().SetRotation(glm::slerp(start, end, curve ? curve(t) : t));
    }
}

eng::Routine CoroutineHelpers::LerpFloat(float startValue, float endValue, float duration, TweenCurve curve,
                                         FloatAction valueChangedCallback, FloatAction finishedCallback,
                                         bool clamp) {
    return ValueTween(startValue, endValue, duration, std::move(curve), std::move(valueChangedCallback),
                      std::move(finishedCallback), clamp);
}

eng::Routine CoroutineHelpers::LerpFloat(float startValue, float endValue, float duration,
                                         FloatAction valueChangedCallback, FloatAction finishedCallback,
                                         bool clamp) {
    return ValueTween(startValue, endValue, duration, TweenCurve{}, std::move(valueChangedCallback),
                      std::move(finishedCallback), clamp);
}

eng::Routine CoroutineHelpers::LerpVector(glm::vec3 startValue, glm::vec3 endValue, float duration,
                                          VectorAction valueChangedCallback, VectorAction finishedCallback,
                                          bool clamp) {
    return ValueTween(startValue, endValue, duration, TweenCurve{}, std::move(valueChangedCallback),
                      std::move(finishedCallback), clamp);
}
