/*
 * Stateless helpers in which two private functions do the shared work: one builds a rotation about
 * z from degrees, the other turns a flat offset into a signed angle. Units differ by group: the
 * rotation, AngleBetween and clamping functions work in degrees, the circle functions and
 * RotateByAngle in radians. Circle points lie either in the xy plane with z set to 0 or, for the
 * 3D variants, in the xz plane with y set to 0.
 */
#include "kit/ZVGameplay/Utils/MathHelper.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace ZVGameplay {
namespace {

constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float DEG_TO_RAD = 0.017453292519943295f;

glm::quat AboutZ(float degrees) {
    return glm::angleAxis(degrees * DEG_TO_RAD, glm::vec3(0.0f, 0.0f, 1.0f));
}

// acos yields only 0 to 180, so the caller supplies the sign: an offset of (0, -1) gives 90, and
// the flag makes it -90. The clamp stops rounding from pushing the ratio past 1, where acos
// returns NaN.
float SignedAngleFromX(float dx, float dy, bool negative) {
    if (dx * dx + dy * dy < 1e-30f) return 0.0f;
    const float angle = std::acos(std::clamp(dx / std::sqrt(dx * dx + dy * dy), -1.0f, 1.0f)) * RAD_TO_DEG;
    return negative ? -angle : angle;
}

} // namespace

// Mapping 5 from 0..10 to 100..200 gives 5 * 100 / 10 + 100 = 150, and 15 gives 250. inMin and
// inMax must differ.
float MathHelper::MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax) {
    return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float MathHelper::MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax) {
    // Expects outMin to be no greater than outMax. With the ranges 0..10 and 100..200, an input of
    // 15 maps to 250 and is held at 200.
    return std::min(std::max(MapFloatUnclamped(value, inMin, inMax, outMin, outMax), outMin), outMax);
}

// The same line as MapFloatUnclamped, but dividing before multiplying, so the last digits can
// differ.
float MathHelper::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

std::int64_t MathHelper::LongPower(std::int64_t a, std::uint64_t n) noexcept {
    // By squaring: the same wrapped product as n multiplications, without n steps for a huge n.
    std::uint64_t result = 1;
    // Unsigned arithmetic wraps on overflow, where signed overflow would be undefined. A negative
    // base still works, as the low 64 bits of the product are the same.
    std::uint64_t base = static_cast<std::uint64_t>(a);
    // For 3 to the 5th (binary 101): result becomes 3, the middle bit only squares the base to 81,
    // and the last gives 3 * 81 = 243. An n of 0 skips the loop and returns 1.
    for (; n > 0; n >>= 1) {
        if (n & 1u) result *= base;
        base *= base;
    }
    return static_cast<std::int64_t>(result);
}

float MathHelper::AngleBetween(glm::vec2 vec1, glm::vec2 vec2) {
    const glm::vec2 d = vec2 - vec1;
    return SignedAngleFromX(d.x, d.y, vec2.y < vec1.y);
}

float MathHelper::AngleBetween3D(glm::vec3 vec1, glm::vec3 vec2) {
    const glm::vec3 d = vec2 - vec1;
    return SignedAngleFromX(d.x, d.y, vec2.z < vec1.z);
}

// The two points must differ, since the offset is divided by its own length.
glm::vec3 MathHelper::DirectionTo(glm::vec3 from, glm::vec3 target) {
    const glm::vec3 d = target - from;
    return d / glm::length(d);
}

glm::vec3 MathHelper::PerpendicularVector2D(glm::vec3 vector, bool left) {
    return left ? glm::vec3(vector.y, -vector.x, 0.0f) : glm::vec3(-vector.y, vector.x, 0.0f);
}

glm::vec3 MathHelper::RotateDirectionByAngle(glm::vec3 direction, float angle) {
    return AboutZ(angle) * direction;
}

// The angle runs from target back to from, so it is the local -y axis that ends up facing the
// target. A target straight below gives 90 - 90 = 0, no rotation.
glm::quat MathHelper::LookAt2D(glm::vec3 from, glm::vec3 target) {
    return AboutZ(std::atan2(from.y - target.y, from.x - target.x) * RAD_TO_DEG - 90.0f);
}

float MathHelper::AngleOnCircle(glm::vec2 circleCenter, glm::vec2 pointOnCircle) {
    return std::atan2(pointOnCircle.y - circleCenter.y, pointOnCircle.x - circleCenter.x);
}

float MathHelper::AngleOnCircle3D(glm::vec3 circleCenter, glm::vec3 pointOnCircle) {
    return std::atan2(pointOnCircle.z - circleCenter.z, pointOnCircle.x - circleCenter.x);
}

// Takes one frame's step from the given angle and stores nothing, so the caller has to advance its
// own angle. angularVelocity is in radians per second.
glm::vec3 MathHelper::MoveInCircle(glm::vec3 circleCenter, float radius, float angleOnCircle,
                                   float angularVelocity, bool clockWise) {
    const float a = angleOnCircle + (clockWise ? -angularVelocity : angularVelocity) * eng::Time::DeltaTime();
    return {circleCenter.x + radius * std::cos(a), circleCenter.y + radius * std::sin(a), 0.0f};
}

glm::vec3 MathHelper::MoveInCircleByAngle3D(glm::vec3 circleCenter, float startAngle, float angle) {
    return PointOnCircle3D(circleCenter, startAngle + angle);
}

glm::vec3 MathHelper::PointOnCircle(glm::vec3 circleCenter, float angle) {
    return {circleCenter.x + std::cos(angle), circleCenter.y + std::sin(angle), 0.0f};
}

glm::vec3 MathHelper::PointOnCircle3D(glm::vec3 circleCenter, float angle) {
    return {circleCenter.x + std::cos(angle), 0.0f, circleCenter.z + std::sin(angle)};
}

// Only the heading in the xz plane survives: y is dropped and the result has length 1. A zero
// vector counts as pointing along +x.
glm::vec3 MathHelper::RotateByAngle(glm::vec3 vector, float angle) {
    const float b = std::atan2(vector.z, vector.x) + angle;
    return {std::cos(b), 0.0f, std::sin(b)};
}

eng::Object* MathHelper::GetClosest(glm::vec3 referencePoint, std::span<eng::Object* const> objects,
                                    float maxDistance) {
    eng::Object* closest = nullptr;
    float best = maxDistance;
    for (eng::Object* object : objects) {
        // Destroyed objects are passed over before their transform is read.
        if (!object || object->IsDestroyed()) continue;
        const float distance = glm::distance(referencePoint, object->GetTransform().Position());
        if (distance < best) {
            best = distance;
            closest = object;
        }
    }
    return closest;
}

glm::vec3 MathHelper::GetClosest(glm::vec3 referencePoint, std::span<const glm::vec3> objects) {
    const float inf = std::numeric_limits<float>::infinity();
    glm::vec3 closest(-inf);
    float best = inf;
    for (const glm::vec3& point : objects) {
        const float distance = glm::distance(referencePoint, point);
        if (distance < best) {
            best = distance;
            closest = point;
        }
    }
    return closest;
}

float MathHelper::NormalizeAngle(float eulerAngle) {
    float angle = std::fmod(eulerAngle, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in float; this turns
    // it into 0 so the result stays below 360.
    return angle >= 360.0f ? 0.0f : angle;
}

// s moves the range by whole turns to lie around the angle, which itself is not wrapped. For 300
// with limits -30 and 30, s is 360, the range becomes 330..390 and the result is 330.
float MathHelper::ClampAngle(float angle, float min, float max) {
    const float s = 360.0f * std::floor((angle - ((min + max) / 2.0f - 180.0f)) / 360.0f);
    return std::min(std::max(angle, min + s), max + s);
}

// Keeps only the z angle and rounds it to the nearest step, halves upward: 50 with a step of 45
// gives floor(1.61) = 1, so 45. A step of zero, below zero or NaN skips the rounding.
glm::quat MathHelper::RoundRotation2D(glm::quat rotation, float anglePrecision) {
    const float z = eng::QuatToEuler(rotation).z;
    if (!(anglePrecision > 0.0f)) return AboutZ(z);
    return AboutZ(std::floor(z / anglePrecision + 0.5f) * anglePrecision);
}

} // namespace ZVGameplay
