// Something a soldier can hold: a rigid body with attach points (joints on its own object, each with an
// anchor and an optional grab collider) that connect to a hand or pelvis body. Dropping it destroys it.
// Needs eng_physics and the soldier body.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {
class BoxCollider;
class ConfigurableJoint;
class RigidBody;
} // namespace eng

class FlockAgentPawn;

class Pickupable : public eng::Component {
public:
    Pickupable() = default;
    ~Pickupable() override;

    // ---- set by the template ----
    // One attach point: a joint on this object (its anchor is set here, in local space) and the
    // collider that is switched off while the point is in use (may be null).
    void AddAttachPoint(eng::ConfigurableJoint& joint, const glm::vec3& localAnchor,
                        eng::BoxCollider* collider);
    void SetPelvisCarried(bool pelvisCarried) noexcept { m_pelvisCarried = pelvisCarried; }
    [[nodiscard]] bool PelvisCarried() const noexcept { return m_pelvisCarried; }

    // ---- operations ----
    // New attached-pawn slots, one per attach point.
    void Init();
    // Connects the free attach point nearest to the hand body; nothing when none is free.
    void AttachTo(eng::RigidBody* hand, FlockAgentPawn* pawn);
    // Releases every point and every holder, then destroys the object.
    void Drop();
    [[nodiscard]] bool CanBePickedUp() const noexcept;
    // The free attach point whose world anchor is nearest to handPos (first on ties); null when none.
    [[nodiscard]] eng::ConfigurableJoint* GetAttachPoint(const glm::vec3& handPos) const;

    // ---- state ----
    [[nodiscard]] int NumOfUtilizedAttachPoints() const noexcept { return m_numOfUtilizedAttachPoints; }
    [[nodiscard]] bool IsBeingCarried() const noexcept { return m_isBeingCarried; }
    [[nodiscard]] int AttachPointCount() const noexcept { return static_cast<int>(m_attachPoints.size()); }
    [[nodiscard]] eng::ConfigurableJoint* AttachPointAt(int index) const;
    [[nodiscard]] FlockAgentPawn* AttachedPawnAt(int index) const;
    [[nodiscard]] eng::RigidBody* GetRigidBody() const;
    [[nodiscard]] const glm::vec3& OriginalScale() const noexcept { return m_originalScale; }

protected:
    void OnFirstFrame() override;

private:
    struct AttachPoint {
        eng::Handle<eng::ConfigurableJoint> joint;
        glm::vec3 anchor{0.0f};
    };
    [[nodiscard]] int FreeAttachPointIndex(const glm::vec3& handPos) const;

    std::vector<AttachPoint> m_attachPoints;
    std::vector<eng::Handle<eng::BoxCollider>> m_colliders;
    bool m_pelvisCarried = false;
    std::vector<eng::Handle<FlockAgentPawn>> m_attachedPawns;
    int m_numOfUtilizedAttachPoints = 0;
    bool m_isBeingCarried = false;
    bool m_slotsMade = false;
    eng::Handle<eng::RigidBody> m_rigidBody;
    glm::vec3 m_originalScale{1.0f};
};
