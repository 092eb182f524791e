// Collider components: a box, sphere or capsule on an object. A solid collider is part of the nearest
// simulated RigidBody on its object or up the parents (several make a compound body), or static when
// there is none. A trigger collider never pushes anything; it reports overlaps to TriggerReceivers and,
// when moved by its object, is swept from its previous pose so it cannot pass through a body in one step.
// Sizes are local to the object and scaled by its scale when the collider enters the world (call
// Refresh after changing the scale). Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/physics/PhysicsTypes.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>

namespace eng {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderState;
}

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule };

class Collider : public Component {
public:
    ~Collider() override;

    [[nodiscard]] ColliderShape Shape() const noexcept { return m_shape; }

    [[nodiscard]] bool IsTrigger() const noexcept { return m_trigger; }
    void SetTrigger(bool trigger);
    // Offset of the shape's centre from the object's origin, in the object's local axes.
    [[nodiscard]] const glm::vec3& Centre() const noexcept { return m_centre; }
    void SetCentre(const glm::vec3& centre);
    // A compound body uses the material of its first collider.
    [[nodiscard]] const SurfaceMaterial& Material() const noexcept { return m_material; }
    void SetMaterial(const SurfaceMaterial& material);

    // The simulated body this collider moves with, or nullptr when it is static (or not in the world).
    [[nodiscard]] RigidBody* AttachedBody() const noexcept;
    [[nodiscard]] bool InWorld() const noexcept;
    // Rebuilds the shape from the current sizes and the object's scale.
    void Refresh();

protected:
    explicit Collider(ColliderShape shape) noexcept;
    void OnEnable() override;
    void OnDisable() override;
    void OnHierarchyChanged() override;

    // Shape parameters, kept here so the world can build any kind: box half extents, sphere and
    // capsule radius, capsule total height (caps included) and axis (0 x, 1 y, 2 z).
    glm::vec3 m_halfExtents{0.5f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_axis = 1;

private:
    friend class PhysicsWorld;

    ColliderShape m_shape;
    bool m_trigger = false;
    glm::vec3 m_centre{0.0f};
    SurfaceMaterial m_material;
    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<detail::ColliderState> m_state;
};

class BoxCollider final : public Collider {
public:
    // Full edge lengths.
    explicit BoxCollider(const glm::vec3& size = glm::vec3(1.0f)) noexcept;
    [[nodiscard]] glm::vec3 Size() const noexcept { return m_halfExtents * 2.0f; }
    void SetSize(const glm::vec3& size);
};

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f) noexcept;
    [[nodiscard]] float Radius() const noexcept { return m_radius; }
    void SetRadius(float radius);
};

class CapsuleCollider final : public Collider {
public:
    // `height` is the full length along `axis`, caps included (at least twice the radius).
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int axis = 1) noexcept;
    [[nodiscard]] float Radius() const noexcept { return m_radius; }
    [[nodiscard]] float Height() const noexcept { return m_height; }
    [[nodiscard]] int Axis() const noexcept { return m_axis; }
    void SetRadius(float radius);
    void SetHeight(float height);
    // Out-of-range axes are ignored.
    void SetAxis(int axis);
};

} // namespace eng
