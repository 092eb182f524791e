/*
 * Drives a ragdoll towards an animated pose once per fixed step. A pose comes from whichever of
 * two callbacks is set, or from the captured rest pose, and becomes the target of each muscle. In
 * Active mode the bodies are pulled to those targets by velocity changes while their joints
 * receive the local rotations; in the other modes the objects are simply placed there. The last
 * step's targets are kept to derive target speeds and are disregarded after a change of mode,
 * muscles or rest pose. Muscles should be added before the rest pose is captured, and death is
 * final.
 */
#include "engine/physics/Puppet.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// A target that jumps further than this in a step was placed, not moved: no target speed from it.
constexpr float TARGET_JUMP = 1.0f;

// Rotation vector (axis times angle, radians) of the shortest turn `q`.
glm::vec3 RotationVector(glm::quat q) {
    // q and -q are the same rotation; a non-negative w picks the one of at most half a turn, so
    // 350 degrees becomes 10 the other way.
    if (q.w < 0.0f) q = -q;
    const glm::vec3 axis(q.x, q.y, q.z);
    const float sine = glm::length(axis);
    // For tiny angles the sine of the half angle equals the half angle, so doubling suffices and
    // avoids dividing by nearly zero.
    if (sine < 1e-7f) return axis * 2.0f;
    // atan2 gives half the angle: for 90 degrees, sine and w are both 0.707, so the result has
    // length 2 * 0.785 = 1.571.
    return axis * (2.0f * std::atan2(sine, q.w) / sine);
}

} // namespace

// A parent must already have been added, so its index is always below its child's; any other index
// makes the muscle a root (-1). Growing the list can invalidate pointers obtained from MuscleAt.
int Puppet::AddMuscle(std::string name, RigidBody& body, ConfigurableJoint* joint, int parent) {
    PuppetMuscle muscle;
    muscle.name = std::move(name);
    muscle.body = Handle<RigidBody>(body);
    muscle.joint = Handle<ConfigurableJoint>(joint);
    muscle.parent = parent >= 0 && parent < MuscleCount() ? parent : -1;
    m_muscles.push_back(std::move(muscle));
    body.SetSleepingAllowed(m_dead);
    m_havePrevious = false;
    ApplyMuscles();
    return MuscleCount() - 1;
}

// The source starts from the rest pose and may change just some targets. Setting either kind of
// source drops the other.
void Puppet::SetPoseSource(PoseSource source) {
    m_poseSource = std::move(source);
    m_fullPoseSource = nullptr;
}

// The source must write every target itself, since the buffer it gets may still hold the last
// step's values. Returning false selects the rest pose.
void Puppet::SetFullPoseSource(FullPoseSource source) {
    m_fullPoseSource = std::move(source);
    m_poseSource = nullptr;
}

void Puppet::SetTargetPose(PuppetPose pose) {
    SetFullPoseSource([held = std::move(pose)](const Puppet&, PuppetPose& out) {
        // A held pose whose size no longer matches the muscles is refused, which makes the step
        // fall back to the rest pose.
        if (held.targets.size() != out.targets.size()) return false;
        out = held;
        return true;
    });
}

void Puppet::SetTargetRoot(Object* root) {
    m_targetRoot = Handle<Object>(root);
}

Object* Puppet::TargetRoot() const noexcept {
    Object* root = m_targetRoot.Get();
    return root ? root : &Owner();
}

// Stores each body's pose relative to the target root, so FillRestPose can rebuild it wherever the
// root has moved. Muscles whose body is gone keep their earlier values.
void Puppet::CaptureRestPose() {
    const Transform& root = TargetRoot()->GetTransform();
    const glm::vec3 rootPosition = root.Position();
    const glm::quat toRoot = glm::inverse(root.Rotation());
    for (PuppetMuscle& muscle : m_muscles) {
        RigidBody* body = muscle.body.Get();
        if (!body) continue;
        const Transform& transform = body->GetTransform();
        muscle.restPosition = toRoot * (transform.Position() - rootPosition);
        muscle.restRotation = toRoot * transform.Rotation();
    }
    for (PuppetMuscle& muscle : m_muscles) {
        // The root's rotation cancels out here: a parent at 30 degrees and a child at 75 about the
        // same axis give a local 45.
        muscle.restLocalRotation =
            muscle.parent >= 0
                ? glm::inverse(m_muscles[static_cast<std::size_t>(muscle.parent)].restRotation) *
                      muscle.restRotation
                : muscle.restRotation;
    }
    m_havePrevious = false;
}

void Puppet::FillRestPose(PuppetPose& pose) const {
    const Transform& root = TargetRoot()->GetTransform();
    const glm::vec3 rootPosition = root.Position();
    const glm::quat rootRotation = root.Rotation();
    pose.targets.resize(m_muscles.size());
    for (std::size_t i = 0; i < m_muscles.size(); ++i) {
        const PuppetMuscle& muscle = m_muscles[i];
        pose.targets[i] = {rootPosition + rootRotation * muscle.restPosition,
                           rootRotation * muscle.restRotation, muscle.restLocalRotation};
    }
}

PuppetPose Puppet::RestPose() const {
    PuppetPose pose;
    FillRestPose(pose);
    return pose;
}

void Puppet::SetMode(PuppetMode mode) {
    if (m_dead || mode == m_mode) return;
    m_mode = mode;
    ApplyMode();
    ReportPinned();
}

// A joint is enabled only after its muscle's body is dynamic again, and disabled before that body
// changes state. Kill relies on this having no check for death.
void Puppet::ApplyMode() {
    for (PuppetMuscle& muscle : m_muscles) {
        RigidBody* body = muscle.body.Get();
        ConfigurableJoint* joint = muscle.joint.Get();
        switch (m_mode) {
        case PuppetMode::Active:
            if (body) {
                body->SetSimulated(true);
                body->SetKinematic(false);
            }
            if (joint) joint->SetEnabled(true);
            break;
        case PuppetMode::Kinematic:
            if (joint) joint->SetEnabled(false);
            if (body) {
                body->SetSimulated(true);
                body->SetKinematic(true);
            }
            break;
        case PuppetMode::Disabled:
            if (joint) joint->SetEnabled(false);
            if (body) {
                body->SetKinematic(false);
                body->SetSimulated(false);
            }
            break;
        }
    }
    m_havePrevious = false;
}

// Non-finite weights are refused because clamp would let NaN through. The next fixed step reads
// the new weight, but the held state may change at once, hence the report.
void Puppet::SetPinWeight(float weight) {
    if (m_dead || !std::isfinite(weight)) return;
    m_pinWeight = std::clamp(weight, 0.0f, 1.0f);
    ReportPinned();
}

void Puppet::SetMuscleWeight(float weight) {
    if (m_dead || !std::isfinite(weight)) return;
    m_muscleWeight = std::clamp(weight, 0.0f, 1.0f);
    ApplyMuscles();
}

// Has no upper limit. The value is also accepted after death, where it has no effect because dead
// joints get damping alone.
void Puppet::SetMuscleStrength(float strength) {
    if (!std::isfinite(strength)) return;
    m_muscleStrength = std::max(0.0f, strength);
    ApplyMuscles();
}

void Puppet::SetMuscleDamping(float damping) {
    if (!std::isfinite(damping)) return;
    m_muscleDamping = std::max(0.0f, damping);
    ApplyMuscles();
}

void Puppet::Kill() {
    if (m_dead) return;
    // Limpness needs simulated bodies and enabled joints, so a kinematic or disabled puppet is
    // switched to Active first.
    if (m_mode != PuppetMode::Active) {
        m_mode = PuppetMode::Active;
        ApplyMode();
    }
    m_dead = true;
    m_pinWeight = 0.0f;
    m_muscleWeight = 0.0f;
    ApplyMuscles();
    for (PuppetMuscle& muscle : m_muscles) {
        if (RigidBody* body = muscle.body.Get()) body->SetSleepingAllowed(true);
    }
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->AddCorpse(Bodies());
}

// Must run again after a muscle's own weight or its body's mass changes, as the drives keep the
// values set here; pin weights, by contrast, are read every step.
void Puppet::ApplyMuscles() {
    for (PuppetMuscle& muscle : m_muscles) {
        ConfigurableJoint* joint = muscle.joint.Get();
        RigidBody* body = muscle.body.Get();
        if (!joint || !body) continue;
        const float weight = m_muscleWeight * std::clamp(muscle.muscleWeight, 0.0f, 1.0f);
        const float mass = body->Mass();
        if (m_dead || weight <= 0.0f) {
            joint->SetAngularDrive(0.0f, DEAD_DAMPING * mass);
        } else {
            // Strength 400, both weights 0.5 and a mass of 4 give a stiffness of 400 * 0.25 * 4 =
            // 400.
            joint->SetAngularDrive(m_muscleStrength * weight * mass, m_muscleDamping * weight * mass);
        }
    }
}

PuppetMuscle* Puppet::MuscleAt(int index) noexcept {
    return index >= 0 && index < MuscleCount() ? &m_muscles[static_cast<std::size_t>(index)] : nullptr;
}

int Puppet::FindMuscle(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < m_muscles.size(); ++i) {
        if (m_muscles[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The first muscle added counts as the hips; null when there are none or its body is gone.
RigidBody* Puppet::Hips() const noexcept {
    return m_muscles.empty() ? nullptr : m_muscles.front().body.Get();
}

// Bodies that are gone are skipped, so positions in the result need not match muscle indices.
std::vector<RigidBody*> Puppet::Bodies() const {
    std::vector<RigidBody*> bodies;
    bodies.reserve(m_muscles.size());
    for (const PuppetMuscle& muscle : m_muscles) {
        if (RigidBody* body = muscle.body.Get()) bodies.push_back(body);
    }
    return bodies;
}

void Puppet::OnFixedStep() {
    if (m_muscles.empty()) return;
    // Reporting goes on after death so that bodies held before the kill lose that state.
    if (m_dead) {
        // Limp for good: no pose is followed any more.
        ReportPinned();
        return;
    }
    bool filled = false;
    if (m_fullPoseSource) {
        m_pose.targets.resize(m_muscles.size());
        filled = m_fullPoseSource(*this, m_pose) && m_pose.targets.size() == m_muscles.size();
    } else if (m_poseSource) {
        FillRestPose(m_pose);
        m_poseSource(*this, m_pose);
        filled = m_pose.targets.size() == m_muscles.size();
    }
    // Also overwrites whatever a failed source left behind, so the copy below always finds one
    // target per muscle.
    if (!filled) FillRestPose(m_pose);
    for (std::size_t i = 0; i < m_muscles.size(); ++i)
        m_muscles[i].target = m_pose.targets[i];

    const float dt = Time::DeltaTime();
    if (m_mode != PuppetMode::Active) {
        for (PuppetMuscle& muscle : m_muscles) {
            if (RigidBody* body = muscle.body.Get())
                body->GetTransform().SetPositionAndRotation(muscle.target.position, muscle.target.rotation);
        }
    } else if (dt > 0.0f) {
        for (std::size_t i = 0; i < m_muscles.size(); ++i) {
            PuppetMuscle& muscle = m_muscles[i];
            RigidBody* body = muscle.body.Get();
            if (!body) continue;
            const float weight = m_pinWeight * std::clamp(muscle.pinWeight, 0.0f, 1.0f);
            if (weight > 0.0f) Pin(muscle, *body, weight, dt);
            if (ConfigurableJoint* joint = muscle.joint.Get())
                joint->SetTargetLocalRotation(muscle.target.localRotation);
        }
    }
    // Saved only after pinning, which needs the previous step's targets. The other modes save them
    // too.
    m_previous.resize(m_muscles.size());
    for (std::size_t i = 0; i < m_muscles.size(); ++i)
        m_previous[i] = m_muscles[i].target;
    m_havePrevious = true;
    ReportPinned();
}

// Only the puppet-wide pin weight counts, not the muscles' own; the small tolerance absorbs
// rounding at the threshold.
void Puppet::ReportPinned() {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) return;
    // The whole ragdoll of a standing puppet: limbs follow their pinned trunk through the muscles.
    const bool held = !m_dead && m_mode == PuppetMode::Active && m_pinWeight >= HELD_PIN_WEIGHT - 1e-4f;
    for (PuppetMuscle& muscle : m_muscles) {
        if (RigidBody* body = muscle.body.Get()) world->SetPinned(*body, held);
    }
}

void Puppet::Pin(PuppetMuscle& muscle, RigidBody& body, float weight, float dt) {
    // A stable (implicit) PD pull per unit mass: stiff at weight 1 without overshooting at any step.
    const float squared = weight * weight;
    // The fourth power makes the pull fade quickly: weight 0.5 leaves 1/16 of the stiffness and,
    // through the square root, 1/4 of the damping.
    const float stiffness = PIN_STIFFNESS * squared * squared;
    const float damping = 2.0f * std::sqrt(stiffness);
    // With stiffness 100, damping 20 and dt 0.01 the divisor is 1.21, so a resting body 0.1 m away
    // gains about 0.083 m/s. The stiffness term alone can never carry a body past its target in
    // one step, since stiffness * dt * dt stays below the divisor.
    const float scale = dt / (1.0f + damping * dt + stiffness * dt * dt);

    glm::vec3 targetVelocity(0.0f);
    glm::vec3 targetSpin(0.0f);
    // The index comes from the address, so the muscle must be an element of m_muscles and not a
    // copy.
    const std::size_t index = static_cast<std::size_t>(&muscle - m_muscles.data());
    if (m_havePrevious && index < m_previous.size()) {
        const PuppetTarget& previous = m_previous[index];
        const glm::vec3 moved = muscle.target.position - previous.position;
        // A move of 0.05 m in 0.01 s gives 5 m/s, while one of 1.5 m leaves both target speeds at
        // zero. Distance alone decides; a large turn on the spot still counts as motion.
        if (glm::dot(moved, moved) < TARGET_JUMP * TARGET_JUMP) {
            targetVelocity = moved / dt;
            targetSpin = RotationVector(muscle.target.rotation * glm::inverse(previous.rotation)) / dt;
        }
    }
    const glm::vec3 error = muscle.target.position - body.Position();
    body.AddForce(scale * (stiffness * error + damping * (targetVelocity - body.Velocity())),
                  ForceMode::VelocityChange);
    // The world-space turn from the body's present rotation to the target, taken the short way
    // round.
    const glm::vec3 turn = RotationVector(muscle.target.rotation * glm::inverse(body.Rotation()));
    body.AddTorque(scale * (stiffness * turn + damping * (targetSpin - body.AngularVelocity())),
                   ForceMode::VelocityChange);
}

} // namespace eng
