/*
 * Keeps a list of joints as grab points and links the nearest unused one to a hand body on
 * request. AttachTo picks a point, records the holding pawn and connects the joint; Drop undoes
 * this for all points, tells the holders and destroys the owner object. The points, their
 * colliders and their pawns sit in parallel vectors, so one index must mean the same point in all
 * three.
 */
#include "game/Gameplay/Pickupable.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"

#include <glm/geometric.hpp>

#include <limits>

Pickupable::~Pickupable() = default;

// A null collider still takes an entry in m_colliders, which keeps both vectors the same length
// for AttachTo to index.
void Pickupable::AddAttachPoint(eng::ConfigurableJoint& joint, const glm::vec3& localAnchor,
                                eng::BoxCollider* collider) {
    joint.SetAnchor(localAnchor);
    m_attachPoints.push_back({eng::Handle<eng::ConfigurableJoint>(joint), localAnchor});
    m_colliders.emplace_back(collider);
}

// Resets all slots to empty handles, so calling it while the item is held forgets the holders
// without releasing them.
void Pickupable::Init() {
    m_attachedPawns.assign(m_attachPoints.size(), {});
    m_slotsMade = true;
}

void Pickupable::OnFirstFrame() {
    m_rigidBody = GetComponent<eng::RigidBody>();
    m_originalScale = GetTransform().LocalScale();
    if (!m_slotsMade) Init();
}

// Before the first frame the cached handle is still empty, so the component is looked up directly;
// a destroyed item gives null.
eng::RigidBody* Pickupable::GetRigidBody() const {
    if (eng::RigidBody* body = m_rigidBody.Get()) return body;
    return IsDestroyed() ? nullptr : GetComponent<eng::RigidBody>();
}

int Pickupable::FreeAttachPointIndex(const glm::vec3& handPos) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const eng::Transform& transform = GetTransform();
    for (std::size_t i = 0; i < m_attachPoints.size(); ++i) {
        const eng::ConfigurableJoint* joint = m_attachPoints[i].joint.Get();
        // Points whose joint is gone or already in use are skipped; when that leaves none, the
        // result stays -1.
        if (!joint || joint->IsConnected()) continue;
        const glm::vec3 anchor = transform.TransformPoint(m_attachPoints[i].anchor);
        const float distance = glm::distance(anchor, handPos);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

eng::ConfigurableJoint* Pickupable::GetAttachPoint(const glm::vec3& handPos) const {
    const int index = FreeAttachPointIndex(handPos);
    return index >= 0 ? m_attachPoints[static_cast<std::size_t>(index)].joint.Get() : nullptr;
}

bool Pickupable::CanBePickedUp() const noexcept {
    for (const AttachPoint& point : m_attachPoints) {
        const eng::ConfigurableJoint* joint = point.joint.Get();
        if (joint && !joint->IsConnected()) return true;
    }
    return false;
}

void Pickupable::AttachTo(eng::RigidBody* hand, FlockAgentPawn* pawn) {
    if (!hand) return;
    const int index = FreeAttachPointIndex(hand->Position());
    if (index < 0) return;
    // The slots may not exist yet when an item is grabbed before Init, or may be too few if points
    // were added since.
    if (m_attachedPawns.size() != m_attachPoints.size()) m_attachedPawns.resize(m_attachPoints.size());
    const auto slot = static_cast<std::size_t>(index);
    if (eng::BoxCollider* collider = m_colliders[slot].Get()) collider->SetEnabled(false);
    m_attachedPawns[slot] = pawn;
    // The index search accepts live joints only, so the pointer is not null here.
    eng::ConfigurableJoint& joint = *m_attachPoints[slot].joint.Get();
    // Held items never fight their holder's own limbs.
    if (eng::RigidBody* body = GetRigidBody()) body->SetIgnoreGroup(hand->IgnoreGroup());
    joint.Connect(*hand);
    // A single point holds the item rigidly. With two or more, each connected joint gets some
    // play, since several hands cannot all hold one body exactly.
    const eng::AxisMotion motion =
        m_attachPoints.size() == 1 ? eng::AxisMotion::Locked : eng::AxisMotion::Limited;
    for (int axis = 0; axis < 3; ++axis)
        joint.SetLinearMotion(axis, motion);
    ++m_numOfUtilizedAttachPoints;
    m_isBeingCarried = true;
}

void Pickupable::Drop() {
    for (std::size_t i = 0; i < m_attachPoints.size(); ++i) {
        if (eng::ConfigurableJoint* joint = m_attachPoints[i].joint.Get()) {
            joint->Disconnect();
            for (int axis = 0; axis < 3; ++axis)
                joint->SetLinearMotion(axis, eng::AxisMotion::Free);
        }
        if (i < m_attachedPawns.size()) {
            // The slot is cleared only after the pawn has been told, because the handle is what
            // finds it.
            if (FlockAgentPawn* pawn = m_attachedPawns[i].Get()) pawn->ReleaseItem(this);
            m_attachedPawns[i].Reset();
        }
    }
    m_numOfUtilizedAttachPoints = 0;
    m_isBeingCarried = false;
    // Destruction comes last, after joints, holders and counters have been released.
    eng::Destroy(&Owner());
}

eng::ConfigurableJoint* Pickupable::AttachPointAt(int index) const {
    return index >= 0 && index < AttachPointCount()
               ? m_attachPoints[static_cast<std::size_t>(index)].joint.Get()
               : nullptr;
}

FlockAgentPawn* Pickupable::AttachedPawnAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_attachedPawns.size())
               ? m_attachedPawns[static_cast<std::size_t>(index)].Get()
               : nullptr;
}
