// Static maths for gameplay code: range maps, angles on the plane and on circles, closest points and
// rotation rounding. Pure functions of their arguments, apart from MoveInCircle (the frame time).
// Needs eng_core and eng_time.
#pragma once

#include <cstdint>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Object;
}

namespace ZVGameplay {

class MathHelper {
public:
    MathHelper() = delete;

    [[nodiscard]] static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin,
                                                 float outMax);
    [[nodiscard]] static float MapFloatClamped(float value, float inMin, float inMax, float outMin,
                                               float outMax);
    [[nodiscard]] static float Remap(float value, float from1, float to1, float from2, float to2);
    // A to the power n with 64-bit wrap-around.
    [[nodiscard]] static std::int64_t LongPower(std::int64_t a, std::uint64_t n) noexcept;

    // Degrees from the +x axis to vec2 - vec1, negative below; 0 for a (nearly) zero difference.
    [[nodiscard]] static float AngleBetween(glm::vec2 vec1, glm::vec2 vec2);
    [[nodiscard]] static float AngleBetween3D(glm::vec3 vec1, glm::vec3 vec2);
    [[nodiscard]] static glm::vec3 DirectionTo(glm::vec3 from, glm::vec3 target);
    [[nodiscard]] static glm::vec3 PerpendicularVector2D(glm::vec3 vector, bool left);
    [[nodiscard]] static glm::vec3 RotateDirectionByAngle(glm::vec3 direction, float angle);
    [[nodiscard]] static glm::quat LookAt2D(glm::vec3 from, glm::vec3 target);
    // Radians.
    [[nodiscard]] static float AngleOnCircle(glm::vec2 circleCenter, glm::vec2 pointOnCircle);
    [[nodiscard]] static float AngleOnCircle3D(glm::vec3 circleCenter, glm::vec3 pointOnCircle);
    [[nodiscard]] static glm::vec3 MoveInCircle(glm::vec3 circleCenter, float radius, float angleOnCircle,
                                                float angularVelocity, bool clockWise);
    [[nodiscard]] static glm::vec3 MoveInCircleByAngle3D(glm::vec3 circleCenter, float startAngle,
                                                         float angle);
    [[nodiscard]] static glm::vec3 PointOnCircle(glm::vec3 circleCenter, float angle);
    [[nodiscard]] static glm::vec3 PointOnCircle3D(glm::vec3 circleCenter, float angle);
    [[nodiscard]] static glm::vec3 RotateByAngle(glm::vec3 vector, float angle);

    // The nearest object closer than maxDistance (the earliest on a tie); null when none qualifies.
    // Null entries are skipped.
    [[nodiscard]] static eng::Object* GetClosest(glm::vec3 referencePoint,
                                                 std::span<eng::Object* const> objects, float maxDistance);
    // The nearest point (the earliest on a tie); all -infinity for no points.
    [[nodiscard]] static glm::vec3 GetClosest(glm::vec3 referencePoint, std::span<const glm::vec3> objects);

    [[nodiscard]] static float NormalizeAngle(float eulerAngle);
    [[nodiscard]] static float ClampAngle(float angle, float min, float max);
    [[nodiscard]] static glm::quat RoundRotation2D(glm::quat rotation, float anglePrecision);
};

} // namespace ZVGameplay
