/*
 * Keeps the settings of box, sphere and capsule colliders and turns them into Bullet shapes and
 * poses for the physics world. Setters clean their input, store it and call Refresh, which
 * detaches and attaches the collider again; while it is disabled the values just wait for the next
 * OnEnable. The registered flag in the shared state pairs each attach with one detach, and the
 * queries trust the rest of that state only while it is set.
 */
#include "engine/physics/Collider.hpp"

#include "engine/core/Engine.hpp"
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Smallest edge, radius or scale let through, so no shape collapses to zero thickness.
constexpr float MIN_SIZE = 1e-4f;
// Bullet's default collision margin, kept inside the shape's outline.
constexpr float MARGIN = 0.04f;

// NaN, infinity, zero and negatives give the fallback; a valid but tiny value is raised to
// MIN_SIZE.
float Positive(float value, float fallback) {
    return std::isfinite(value) && value > 0.0f ? std::max(value, MIN_SIZE) : fallback;
}

// Each component falls back alone: (2, -1, 3) with a fallback of 1 gives (2, 1, 3).
glm::vec3 Positive(const glm::vec3& value, const glm::vec3& fallback) {
    return {Positive(value.x, fallback.x), Positive(value.y, fallback.y), Positive(value.z, fallback.z)};
}

glm::vec3 SafeScale(const glm::vec3& scale) {
    return {Positive(scale.x, MIN_SIZE), Positive(scale.y, MIN_SIZE), Positive(scale.z, MIN_SIZE)};
}

} // namespace

// ---- shapes ----

std::unique_ptr<btConvexInternalShape> PhysicsWorld::Impl::MakeShape(const Collider& collider,
                                                                     const glm::vec3& rawScale) {
    const glm::vec3 scale = SafeScale(rawScale);
    switch (collider.m_shape) {
    case ColliderShape::Box: {
        const glm::vec3 half = glm::max(collider.m_halfExtents * scale, glm::vec3(MIN_SIZE));
        auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
        // A thin box gets a smaller margin so that it does not fill the box: a smallest half
        // extent of 0.1 gives 0.02 instead of 0.04.
        box->setMargin(std::min(MARGIN, 0.2f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Sphere: {
        // A sphere cannot be stretched, so the largest scale counts: radius 0.5 under scale (1, 2,
        // 3) becomes 1.5.
        const float radius = std::max(MIN_SIZE, collider.m_radius * std::max({scale.x, scale.y, scale.z}));
        return std::make_unique<btSphereShape>(radius);
    }
    case ColliderShape::Capsule:
        break;
    }
    const int axis = collider.m_axis;
    const float axial = scale[axis];
    // The two axes across the capsule; for axis 1 these are 2 and 0.
    const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float radius = std::max(MIN_SIZE, collider.m_radius * radial);
    // Bullet wants the length between the cap centres, not the full height: height 2 with radius
    // 0.5 gives 1. A capsule shorter than its caps gets 0 and is in effect a sphere.
    const float straight = std::max(0.0f, collider.m_height * axial - 2.0f * radius);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, straight);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, straight);
    return std::make_unique<btCapsuleShape>(radius, straight);
}

btTransform PhysicsWorld::Impl::ShapeTransform(const Collider& collider, const detail::WorldPose& pose) {
    glm::vec3 position = pose.position;
    if (collider.m_centre != glm::vec3(0.0f)) {
        // While a shape exists, the scale stored with it is used, so the offset stays in step with
        // the size until the next Refresh.
        const glm::vec3 scale = collider.m_state && collider.m_state->shape
                                    ? collider.m_state->scale
                                    : glm::abs(collider.GetTransform().LossyScale());
        position += pose.rotation * (collider.m_centre * scale);
    }
    return btTransform(detail::ToBt(pose.rotation), detail::ToBt(position));
}

// ---- component ----

Collider::Collider(ColliderShape shape) noexcept : m_shape(shape) {}

Collider::~Collider() {
    // Does nothing after a normal OnDisable, which has already cleared the flag.
    if (m_world && m_state && m_state->registered) {
        m_state->registered = false;
        m_world->m_impl->DetachCollider(*this);
    }
}

void Collider::OnEnable() {
    if (!m_world) m_world = &Engine::Current()->Service<PhysicsWorld>();
    if (!m_state) m_state = std::make_unique<detail::ColliderState>();
    // A second enable must not attach the collider twice.
    if (m_state->registered) return;
    m_state->registered = true;
    m_world->m_impl->AttachCollider(*this);
}

void Collider::OnDisable() {
    if (!m_state || !m_state->registered) return;
    m_state->registered = false;
    m_world->m_impl->DetachCollider(*this);
}

void Collider::OnHierarchyChanged() {
    // A new parent can mean a different nearest body, so the collider has to be assigned again.
    if (m_state && m_state->registered) m_world->m_impl->ReattachCollider(*this);
}

void Collider::Refresh() {
    if (!m_state || !m_state->registered) return;
    m_world->m_impl->DetachCollider(*this);
    m_world->m_impl->AttachCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_trigger == trigger) return;
    m_trigger = trigger;
    Refresh();
}

void Collider::SetCentre(const glm::vec3& centre) {
    // One test covers all three components, because a NaN or infinity in any of them makes the sum
    // non-finite.
    if (!std::isfinite(centre.x + centre.y + centre.z) || centre == m_centre) return;
    m_centre = centre;
    Refresh();
}

void Collider::SetMaterial(const SurfaceMaterial& material) {
    SurfaceMaterial next = m_material;
    // Each field is judged alone: a NaN friction keeps the old one while a bounciness of 1.4 is
    // still taken as 1.
    if (std::isfinite(material.friction)) next.friction = std::max(0.0f, material.friction);
    if (std::isfinite(material.bounciness)) next.bounciness = std::clamp(material.bounciness, 0.0f, 1.0f);
    if (next.friction == m_material.friction && next.bounciness == m_material.bounciness) return;
    m_material = next;
    Refresh();
}

RigidBody* Collider::AttachedBody() const noexcept {
    if (!m_state || !m_state->registered) return nullptr;
    // A static collider gives nullptr even though it is registered.
    return m_state->role == detail::ColliderState::Role::BodyPart ||
                   m_state->role == detail::ColliderState::Role::Trigger
               ? m_state->body
               : nullptr;
}

bool Collider::InWorld() const noexcept {
    if (!m_state || !m_state->registered) return false;
    switch (m_state->role) {
    case detail::ColliderState::Role::BodyPart:
        // A body part has no say of its own here; it is in the world exactly when its body is.
        return m_state->body && m_state->body->InWorld();
    case detail::ColliderState::Role::Static:
    case detail::ColliderState::Role::Trigger:
        return m_state->object != nullptr;
    case detail::ColliderState::Role::None:
        break;
    }
    return false;
}

// ---- shapes ----

BoxCollider::BoxCollider(const glm::vec3& size) noexcept : Collider(ColliderShape::Box) {
    m_halfExtents = Positive(size, glm::vec3(1.0f)) * 0.5f;
}

void BoxCollider::SetSize(const glm::vec3& size) {
    // The fallback is the present full size, so a bad component keeps its old length: from a unit
    // cube, (4, NaN, 2) gives half extents (2, 0.5, 1).
    m_halfExtents = Positive(size, m_halfExtents * 2.0f) * 0.5f;
    Refresh();
}

SphereCollider::SphereCollider(float radius) noexcept : Collider(ColliderShape::Sphere) {
    m_radius = Positive(radius, 0.5f);
}

void SphereCollider::SetRadius(float radius) {
    m_radius = Positive(radius, m_radius);
    Refresh();
}

CapsuleCollider::CapsuleCollider(float radius, float height, int axis) noexcept
    : Collider(ColliderShape::Capsule) {
    m_radius = Positive(radius, 0.5f);
    m_height = Positive(height, 2.0f);
    // There is no earlier axis to keep here, so a bad one becomes y; SetAxis keeps the old one
    // instead.
    m_axis = axis >= 0 && axis < 3 ? axis : 1;
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = Positive(radius, m_radius);
    Refresh();
}

void CapsuleCollider::SetHeight(float height) {
    m_height = Positive(height, m_height);
    Refresh();
}

void CapsuleCollider::SetAxis(int axis) {
    if (axis < 0 || axis >= 3 || axis == m_axis) return;
    m_axis = axis;
    Refresh();
}

} // namespace eng
