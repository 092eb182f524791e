// Transform of a scene object: local position, rotation and scale, with world values derived
// through the parent chain. Left-handed, +Y up, +Z forward, +X right. Needs GLM.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace eng {

class Object;

// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
[[nodiscard]] glm::quat EulerToQuat(const glm::vec3& degrees);
// Inverse of EulerToQuat; each angle in [0, 360).
[[nodiscard]] glm::vec3 QuatToEuler(const glm::quat& rotation);

class Transform {
public:
    explicit Transform(Object& owner) noexcept : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] Object& Owner() const noexcept { return *m_owner; }

    // Local values (relative to the parent; world values for a root).
    [[nodiscard]] const glm::vec3& LocalPosition() const noexcept { return m_localPosition; }
    [[nodiscard]] const glm::quat& LocalRotation() const noexcept { return m_localRotation; }
    [[nodiscard]] const glm::vec3& LocalScale() const noexcept { return m_localScale; }
    [[nodiscard]] glm::vec3 LocalEulerAngles() const { return QuatToEuler(m_localRotation); }
    // Changes with every write of a local value (for caches of world poses; it may wrap).
    [[nodiscard]] std::uint32_t Version() const noexcept { return m_version; }
    void SetLocalPosition(const glm::vec3& position) noexcept {
        m_localPosition = position;
        ++m_version;
    }
    void SetLocalRotation(const glm::quat& rotation) noexcept;
    void SetLocalScale(const glm::vec3& scale) noexcept {
        m_localScale = scale;
        ++m_version;
    }
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) noexcept;

    // World values.
    [[nodiscard]] glm::vec3 Position() const;
    [[nodiscard]] glm::quat Rotation() const;
    // Component-wise product of the scales up the chain (ignores skew from rotated parents).
    [[nodiscard]] glm::vec3 LossyScale() const;
    [[nodiscard]] glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    [[nodiscard]] glm::mat4 LocalMatrix() const;
    [[nodiscard]] glm::mat4 LocalToWorld() const;
    [[nodiscard]] glm::mat4 WorldToLocal() const;

    // World-space axes.
    [[nodiscard]] glm::vec3 Forward() const;
    [[nodiscard]] glm::vec3 Right() const;
    [[nodiscard]] glm::vec3 Up() const;
    // Turns the object so Forward() points along `direction` (no-op for a zero vector).
    void SetForward(const glm::vec3& direction, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

    // Local <-> world conversions: points use position, rotation and scale; directions rotation only;
    // vectors rotation and scale.
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& point) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& direction) const;
    [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    [[nodiscard]] glm::vec3 TransformVector(const glm::vec3& vector) const;
    [[nodiscard]] glm::vec3 InverseTransformVector(const glm::vec3& vector) const;

    // Rotates so Forward() points at `target` with Up() as close to `worldUp` as possible.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    // Moves by `delta` in world space, or in local axes when `localSpace`.
    void Translate(const glm::vec3& delta, bool localSpace = false);
    // Rotates by Euler degrees about the local axes, or the world axes when `!localSpace`.
    void Rotate(const glm::vec3& degrees, bool localSpace = true);

private:
    Object* m_owner;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    std::uint32_t m_version = 0;
};

} // namespace eng
