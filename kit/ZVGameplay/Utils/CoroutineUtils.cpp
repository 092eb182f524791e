/*
 * Builds timed waits and blends as routines that report through optional callbacks. Moves, scales
 * and value blends share Interpolate, which turns elapsed frame time into a weight and hands it to
 * a small lambda; the two rotation routines run their own loops. Objects and images are held by
 * handle and looked up again in each frame's step, because they can be destroyed between frames.
 * When a step finds its target gone, the routine ends without calling its callback.
 */
#include "kit/ZVGameplay/Utils/CoroutineUtils.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIImage.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace ZVGameplay {
namespace {

// Progress of one interpolation frame. A zero duration counts as finished rather than dividing by zero.
float Weight(float elapsed, float duration, const Curve& curve, bool clamp) {
    float t = duration > 0.0f ? elapsed / duration : 1.0f;
    if (clamp) t = std::clamp(t, 0.0f, 1.0f);
    float w = curve ? curve(t) : t;
    // The curve's result is clamped as well as its input, so a curve that overshoots to 1.1 is
    // flattened to 1 unless clamping is off.
    if (clamp) w = std::clamp(w, 0.0f, 1.0f);
    return w;
}

// The common frame loop: `apply` gets the blend factor and answers false once its target is gone.
// Returns through `alive` whether the target outlived the loop.
eng::Routine Interpolate(float duration, Curve curve, bool clamp, std::function<bool(float)> apply,
                         bool& alive) {
    float elapsed = 0.0f;
    // Time is added before applying, so the first step already shows progress and the last one
    // reaches or passes the end. With a duration of 1 and frames of 0.4 the weights are 0.4, 0.8
    // and 1, or 1.2 at the end without clamping. A duration of 0 still gives one step at full
    // weight.
    while (elapsed <= duration) {
        elapsed += eng::Time::DeltaTime();
        if (!apply(Weight(elapsed, duration, curve, clamp))) {
            alive = false;
            co_return;
        }
        co_await eng::NextFrame();
    }
    alive = true;
}

// A weight outside 0 to 1 extrapolates, which is how unclamped curves overshoot: from 2 to 6, a
// weight of 1.25 gives 7.
template <class V> V Mix(const V& a, const V& b, float w) {
    return a + (b - a) * w;
}

enum class Channel { World, Local, Scale };

void Set(eng::Object& object, Channel channel, const glm::vec3& value) {
    switch (channel) {
    case Channel::World:
        object.GetTransform().SetPosition(value);
        break;
    case Channel::Local:
        object.GetTransform().SetLocalPosition(value);
        break;
    case Channel::Scale:
        object.GetTransform().SetLocalScale(value);
        break;
    }
}

// Shared body of MoveTo, MoveToLocal and ScaleTo. It starts from the given value, not from the
// object's current one, so the object jumps there if the two differ.
eng::Routine VectorTo(eng::Handle<eng::Object> transform, Channel channel, glm::vec3 from, glm::vec3 to,
                      float duration, Curve curve, CoroutineUtils::Callback finished, bool clamp) {
    bool alive = false;
    // The lambda and `alive` refer to this routine's own parameters and locals. They stay valid
    // because this routine is suspended on the loop until it ends.
    eng::Routine loop = Interpolate(
        duration, std::move(curve), clamp,
        [&](float w) {
            eng::Object* object = transform.Get();
            if (object) Set(*object, channel, Mix(from, to, w));
            return object != nullptr;
        },
        alive);
    co_await std::move(loop);
    // Looked up once more, since the object may have been destroyed during the loop's last wait
    // for a frame.
    eng::Object* object = transform.Get();
    if (!alive || !object) co_return;
    // Lands exactly on the target even when the curve does not end at 1 or the last unclamped step
    // went past it.
    Set(*object, channel, to);
    if (finished) finished();
}

// Blends the components linearly and rescales to unit length, which is cheaper than a slerp but
// not quite even in speed. Halfway from 0 to 90 degrees about z, w is 0.854 and z is 0.354;
// divided by the length 0.924 they give 0.924 and 0.383, which is 45 degrees.
glm::quat NLerp(const glm::quat& a, const glm::quat& b, float t) {
    // Take the short way round, as a rotation blend should.
    const glm::quat target = glm::dot(a, b) < 0.0f ? -b : b;
    const glm::quat mixed(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t,
                          a.z + (target.z - a.z) * t);
    const float length = glm::length(mixed);
    // After the sign flip two unit quaternions cannot mix to a length below about 0.7, so the
    // fallback serves degenerate input, where dividing would give garbage.
    return length > 1e-6f ? mixed / length : target;
}

} // namespace

// The callback may be empty; the routine is then a plain wait that another routine can await.
eng::Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback) {
    co_await eng::WaitSeconds(delayInSeconds);
    if (finishedCallback) finishedCallback();
}

eng::Routine CoroutineUtils::DelayRealTime(float delayInSeconds, Callback finishedCallback) {
    co_await eng::WaitRealSeconds(delayInSeconds);
    if (finishedCallback) finishedCallback();
}

eng::Routine CoroutineUtils::MoveTo(eng::Handle<eng::Object> transform, glm::vec3 origin, glm::vec3 target,
                                    float duration, Curve curve, Callback finishedCallback, bool clamp) {
    return VectorTo(transform, Channel::World, origin, target, duration, std::move(curve),
                    std::move(finishedCallback), clamp);
}

eng::Routine CoroutineUtils::MoveToLocal(eng::Handle<eng::Object> transform, glm::vec3 origin,
                                         glm::vec3 target, float duration, Curve curve,
                                         Callback finishedCallback, bool clamp) {
    return VectorTo(transform, Channel::Local, origin, target, duration, std::move(curve),
                    std::move(finishedCallback), clamp);
}

eng::Routine CoroutineUtils::ScaleTo(eng::Handle<eng::Object> transform, glm::vec3 startScale,
                                     glm::vec3 endScale, float duration, Curve curve,
                                     Callback finishedCallback, bool clamp) {
    return VectorTo(transform, Channel::Scale, startScale, endScale, duration, std::move(curve),
                    std::move(finishedCallback), clamp);
}

// The speed is the share of the whole turn made per second, not an angle: a speed of 2 takes half
// a second whether the turn is 10 or 170 degrees. A curve shapes the path, but its result is
// always held within 0 to 1.
eng::Routine CoroutineUtils::Rotate(eng::Handle<eng::Object> transform, glm::vec3 targetRot,
                                    float rotationSpeed, Curve curve, Callback finishedCallback) {
    eng::Object* object = transform.Get();
    if (!object) co_return;
    const glm::quat start = object->GetTransform().Rotation();
    const glm::quat target = eng::EulerToQuat(targetRot);
    auto apply = [&](float u) {
        const float w = std::clamp(curve ? curve(u) : u, 0.0f, 1.0f);
        if (eng::Object* current = transform.Get())
            current->GetTransform().SetRotation(glm::slerp(start, target, w));
        return transform.Get() != nullptr;
    };
    float u = 0.0f;
    // Applied before the first wait, so a curve that does not start at 0 takes effect at once.
    apply(u);
    // A speed of 0 or less (or none) would never arrive: the turn is simply done.
    while (rotationSpeed > 0.0f) {
        co_await eng::NextFrame();
        u += eng::Time::DeltaTime() * rotationSpeed;
        // Leaves before applying, because the exact target is set below.
        if (u >= 1.0f) break;
        if (!apply(u)) co_return;
    }
    object = transform.Get();
    if (!object) co_return;
    object->GetTransform().SetRotation(target);
    if (finishedCallback) finishedCallback();
}

// Unlike Rotate, it takes a duration and ends on the last blended rotation instead of snapping to
// the target. A curve that returns to 0 therefore leaves the object back at its start.
eng::Routine CoroutineUtils::RotateOverTime(eng::Handle<eng::Object> transform, glm::vec3 targetRot,
                                            float duration, Curve curve, Callback finishedCallback,
                                            bool clamp) {
    eng::Object* object = transform.Get();
    if (!object) co_return;
    const glm::quat start = object->GetTransform().Rotation();
    const glm::quat target = eng::EulerToQuat(targetRot);
    // With no time to turn in, the turn is simply done.
    glm::quat last = duration > 0.0f ? start : target;
    float time = 0.0f;
    // A duration of 0 skips the loop, and the target stored in `last` is set below without waiting
    // for a frame.
    while (time < duration) {
        time += eng::Time::DeltaTime();
        float t = time / duration;
        if (curve) t = curve(t);
        if (clamp) t = std::clamp(t, 0.0f, 1.0f);
        last = NLerp(start, target, t);
        object = transform.Get();
        if (!object) co_return;
        object->GetTransform().SetRotation(last);
        co_await eng::NextFrame();
    }
    object = transform.Get();
    if (!object) co_return;
    object->GetTransform().SetRotation(last);
    if (finishedCallback) finishedCallback();
}

// No object is involved, so the step always answers true and `alive` needs no check afterwards.
eng::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                       FloatCallback valueChangedCallback, FloatCallback finishedCallback,
                                       Curve curve, bool clamp) {
    bool alive = false;
    eng::Routine loop = Interpolate(
        duration, std::move(curve), clamp,
        [&](float w) {
            if (valueChangedCallback) valueChangedCallback(startValue + (endValue - startValue) * w);
            return true;
        },
        alive);
    co_await std::move(loop);
    // Gets the exact end value, which can differ from the last reported one: from 0 to 10 without
    // clamping, a final weight of 1.2 reports 12 and then finishes with 10.
    if (finishedCallback) finishedCallback(endValue);
}

// Works as LerpFloat does, but takes the curve before the finished callback, where LerpFloat takes
// it after.
eng::Routine CoroutineUtils::LerpVector(glm::vec3 startValue, glm::vec3 endValue, float duration,
                                        VectorCallback valueChangedCallback, Curve curve,
                                        VectorCallback finishedCallback, bool clamp) {
    bool alive = false;
    eng::Routine loop = Interpolate(
        duration, std::move(curve), clamp,
        [&](float w) {
            if (valueChangedCallback) valueChangedCallback(Mix(startValue, endValue, w));
            return true;
        },
        alive);
    co_await std::move(loop);
    if (finishedCallback) finishedCallback(endValue);
}

// Alpha is blended together with the other channels.
eng::Routine CoroutineUtils::LerpColour(eng::Colour startColour, eng::Colour endColour, float duration,
                                        ColourCallback valueChangedCallback, Curve curve,
                                        ColourCallback finishedCallback, bool clamp) {
    bool alive = false;
    eng::Routine loop = Interpolate(
        duration, std::move(curve), clamp,
        [&](float w) {
            if (valueChangedCallback) valueChangedCallback(Mix(startColour, endColour, w));
            return true;
        },
        alive);
    co_await std::move(loop);
    if (finishedCallback) finishedCallback(endColour);
}

eng::Routine CoroutineUtils::LerpImageColour(eng::Handle<eng::UIImage> image, eng::Colour startColour,
                                             eng::Colour endColour, float duration, Curve curve,
                                             Callback finishedCallback, bool clamp) {
    bool alive = false;
    eng::Routine loop = Interpolate(
        duration, std::move(curve), clamp,
        [&](float w) {
            eng::UIImage* target = image.Get();
            if (target) target->SetColour(Mix(startColour, endColour, w));
            return target != nullptr;
        },
        alive);
    co_await std::move(loop);
    // No final colour is set here, so the image keeps what the last step gave it; with clamping
    // and no curve that is the end colour.
    if (alive && finishedCallback) finishedCallback();
}

// Not a routine itself: the image's colour is read once, at the call. The fade then writes that
// same red, green and blue in each step, overwriting colour changes made elsewhere meanwhile.
eng::Routine CoroutineUtils::LerpAlpha(eng::Handle<eng::UIImage> image, float startAlpha, float endAlpha,
                                       float duration, Curve curve, Callback finishedCallback, bool clamp) {
    // This starting colour is never shown: if the image is already gone, the first step of
    // LerpImageColour finds that too and stops.
    eng::Colour from{1.0f};
    if (const eng::UIImage* target = image.Get()) from = target->GetColour();
    eng::Colour to = from;
    from.a = startAlpha;
    to.a = endAlpha;
    return LerpImageColour(image, from, to, duration, std::move(curve), std::move(finishedCallback), clamp);
}

} // namespace ZVGameplay
