/*
 * Stores local position, rotation and scale, and derives world values on each call by recursing up
 * the parent chain, so the cost grows with depth. World setters convert their input into the
 * parent's space and store the local result, which also raises the version counter. Moving a
 * parent therefore changes the world pose of its children without changing their versions, and a
 * cached world pose has to watch the ancestors too. Aiming calls build a look rotation and pass it
 * on to SetRotation.
 */
#include "engine/core/Transform.hpp"

#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {
namespace {

constexpr float TINY = 1e-12f;

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative angle such as -1e-6 rounds to exactly 360 in the addition above, so it is
    // folded back to 0 to keep the range half-open.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

// Rotation taking +Z to `direction` with +Y as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    const glm::vec3 forward = glm::normalize(direction);
    // Y x Z = X, so the default up and a +Z direction give the identity axes. A zero `up` also
    // ends in the fallback below.
    glm::vec3 right = glm::cross(up, forward);
    if (glm::dot(right, right) < 1e-10f) {
        // Looking along `up`: any right axis will do; pick one that is stable.
        right = glm::cross(std::abs(forward.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0), forward);
    }
    right = glm::normalize(right);
    const glm::vec3 realUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, forward)));
}

} // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& rotation) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the element slightly past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Near x = 90 or -90 degrees, y and z turn about the same axis and only their combination is
    // known. The else branch leaves z at 0 and gives y the whole turn: (90, 30, 10) comes back as
    // (90, 20, 0).
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

void Transform::SetLocalRotation(const glm::quat& rotation) noexcept {
    const float length = glm::length(rotation);
    // A zero or non-finite quaternion becomes the identity (w comes first); others are normalised,
    // so the stored rotation has unit length.
    m_localRotation = std::isfinite(length) && length > TINY ? rotation / length : glm::quat(1, 0, 0, 0);
    ++m_version;
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) noexcept {
    m_localPosition = position;
    SetLocalRotation(rotation);
}

glm::vec3 Transform::Position() const {
    const Object* parent = m_owner->m_parent;
    if (!parent) return m_localPosition;
    return glm::vec3(parent->m_transform.LocalToWorld() * glm::vec4(m_localPosition, 1.0f));
}

glm::quat Transform::Rotation() const {
    const Object* parent = m_owner->m_parent;
    return parent ? parent->m_transform.Rotation() * m_localRotation : m_localRotation;
}

glm::vec3 Transform::LossyScale() const {
    const Object* parent = m_owner->m_parent;
    return parent ? parent->m_transform.LossyScale() * m_localScale : m_localScale;
}

void Transform::SetPosition(const glm::vec3& position) {
    const Object* parent = m_owner->m_parent;
    m_localPosition = parent ? parent->m_transform.InverseTransformPoint(position) : position;
    ++m_version;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Object* parent = m_owner->m_parent;
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? glm::inverse(parent->m_transform.Rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::mat4 Transform::LocalMatrix() const {
    // Scaling the columns of the rotation builds T * R * S: a point is scaled first, then rotated,
    // then moved.
    glm::mat4 m = glm::mat4_cast(m_localRotation);
    m[0] *= m_localScale.x;
    m[1] *= m_localScale.y;
    m[2] *= m_localScale.z;
    m[3] = glm::vec4(m_localPosition, 1.0f);
    return m;
}

glm::mat4 Transform::LocalToWorld() const {
    const Object* parent = m_owner->m_parent;
    return parent ? parent->m_transform.LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocal() const {
    const glm::mat4 world = LocalToWorld();
    // The determinant is the product of the scales along the chain, so very small scales take the
    // fallback as well: a uniform 0.00005 gives 1.25e-13.
    if (std::abs(glm::determinant(world)) > TINY) return glm::inverse(world);
    // A zero scale somewhere: undo translation and rotation only.
    const glm::mat4 rotation = glm::mat4_cast(glm::inverse(Rotation()));
    // translate multiplies on the right, so a point is moved back first and then unrotated.
    return glm::translate(rotation, -Position());
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

void Transform::SetForward(const glm::vec3& direction, const glm::vec3& up) {
    // The first test skips directions shorter than 1e-6; NaN passes it and is caught by the
    // second.
    if (glm::dot(direction, direction) < TINY || !std::isfinite(glm::dot(direction, direction))) return;
    SetRotation(LookRotation(direction, up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(LocalToWorld() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocal() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    // w = 0 leaves the translation out.
    return glm::vec3(LocalToWorld() * glm::vec4(vector, 0.0f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
    return glm::vec3(WorldToLocal() * glm::vec4(vector, 0.0f));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    SetForward(target - Position(), worldUp);
}

void Transform::Translate(const glm::vec3& delta, bool localSpace) {
    // A local delta is rotated but not scaled, so one unit stays one world unit under a scaled
    // object.
    SetPosition(Position() + (localSpace ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& degrees, bool localSpace) {
    const glm::quat delta = EulerToQuat(degrees);
    if (localSpace) {
        // Multiplying on the right turns about the object's own axes; the world case below
        // multiplies on the left.
        SetLocalRotation(m_localRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

} // namespace eng
