// Ragdoll puppet component: jointed dynamic bodies ("muscles") that follow a target pose each fixed step.
// Pin weight (0..1) pulls every body towards its target world pose; muscle strength drives each joint
// towards its target rotation relative to the parent body. Modes: Active (physics with pins and muscles),
// Kinematic (bodies snapped to the pose, still pushing others), Disabled (bodies out of the world, their
// objects just follow the pose). Kill() makes it limp for good. The pose comes from a settable source
// each step (the animation layer), by default the rest pose under the target root. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Object;
class RigidBody;
class ConfigurableJoint;

enum class PuppetMode : std::uint8_t { Active, Kinematic, Disabled };

// Where one body should be: a world pose (for pins and snapping) and its rotation relative to the parent
// muscle's body (for the muscle).
struct PuppetTarget {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// One target per muscle, in muscle order.
struct PuppetPose {
    std::vector<PuppetTarget> targets;
};

struct PuppetMuscle {
    std::string name;
    Handle<RigidBody> body;
    Handle<ConfigurableJoint> joint; // to the parent muscle's body; empty for the root muscle
    int parent = -1;
    float pinWeight = 1.0f;    // times the puppet's pin weight
    float muscleWeight = 1.0f; // times the puppet's muscle weight
    // Rest pose: relative to the target root, and relative to the parent body.
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat restLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // This step's target (the last living step's once dead).
    PuppetTarget target;
};

class Puppet final : public Component {
public:
    // Pin stiffness at weight 1, per unit mass (1/s^2); weights below 1 fall off with the fourth power,
    // so 0.9 still holds a body upright and 0.1 lets it fall.
    static constexpr float PIN_STIFFNESS = 10000.0f;
    static constexpr float DEFAULT_MUSCLE_STRENGTH = 100.0f;
    static constexpr float DEFAULT_MUSCLE_DAMPING = 5.0f;
    // From this pin weight on (the standing weight) the puppet's bodies count as held to its animation, for
    // the world's ragdoll savings.
    static constexpr float HELD_PIN_WEIGHT = 0.9f;
    // Joint damping (per kilogram of body) left to a killed puppet, so it falls without jitter.
    static constexpr float DEAD_DAMPING = 0.05f;

    using PoseSource = std::function<void(const Puppet&, PuppetPose&)>;
    // A source that writes every target itself and says so (true); false leaves the rest pose.
    using FullPoseSource = std::function<bool(const Puppet&, PuppetPose&)>;

    Puppet() = default;

    // ---- set-up ----
    // Adds a muscle (returns its index). The body stops sleeping while the puppet lives.
    int AddMuscle(std::string name, RigidBody& body, ConfigurableJoint* joint, int parent);
    // The muscles' current poses become the rest pose (relative to the target root).
    void CaptureRestPose();
    // The object the rest pose is placed under (default: the puppet's own object).
    void SetTargetRoot(Object* root);
    [[nodiscard]] Object* TargetRoot() const noexcept;
    // Fills the pose each fixed step (targets arrive sized to the muscles and holding the rest pose);
    // empty: the rest pose under the target root.
    void SetPoseSource(PoseSource source);
    // As SetPoseSource for a source that fills every target: the rest pose is only made when it has none.
    void SetFullPoseSource(FullPoseSource source);
    // Holds this pose every step (one target per muscle; a pose of another size reads as the rest pose).
    void SetTargetPose(PuppetPose pose);
    // The rest pose placed at the target root as it stands now.
    [[nodiscard]] PuppetPose RestPose() const;

    // ---- state ----
    [[nodiscard]] PuppetMode Mode() const noexcept { return m_mode; }
    // Ignored once dead.
    void SetMode(PuppetMode mode);
    [[nodiscard]] float PinWeight() const noexcept { return m_pinWeight; }
    // Clamped to [0, 1]; ignored once dead.
    void SetPinWeight(float weight);
    [[nodiscard]] float MuscleWeight() const noexcept { return m_muscleWeight; }
    void SetMuscleWeight(float weight);
    // Joint spring per kilogram of the driven body (newton-metres per radian per kilogram).
    [[nodiscard]] float MuscleStrength() const noexcept { return m_muscleStrength; }
    void SetMuscleStrength(float strength);
    [[nodiscard]] float MuscleDamping() const noexcept { return m_muscleDamping; }
    void SetMuscleDamping(float damping);
    // Limp for good: active mode, pins and muscles off, bodies may sleep once at rest.
    void Kill();
    [[nodiscard]] bool IsDead() const noexcept { return m_dead; }

    // ---- queries ----
    [[nodiscard]] std::span<const PuppetMuscle> Muscles() const noexcept { return m_muscles; }
    [[nodiscard]] int MuscleCount() const noexcept { return static_cast<int>(m_muscles.size()); }
    // Per-muscle weights are writable; nullptr out of range.
    [[nodiscard]] PuppetMuscle* MuscleAt(int index) noexcept;
    [[nodiscard]] int FindMuscle(std::string_view name) const noexcept;
    // The root muscle's body (the hips), or nullptr.
    [[nodiscard]] RigidBody* Hips() const noexcept;
    // Live muscle bodies in muscle order.
    [[nodiscard]] std::vector<RigidBody*> Bodies() const;

protected:
    void OnFixedStep() override;

private:
    void ApplyMode();
    void ApplyMuscles();
    void FillRestPose(PuppetPose& pose) const;
    void Pin(PuppetMuscle& muscle, RigidBody& body, float weight, float dt);
    // Tells the world which bodies are held hard to the pose.
    void ReportPinned();

    std::vector<PuppetMuscle> m_muscles;
    Handle<Object> m_targetRoot;
    PoseSource m_poseSource;
    FullPoseSource m_fullPoseSource;
    PuppetPose m_pose;
    // Last step's targets, for the target velocities.
    std::vector<PuppetTarget> m_previous;
    bool m_havePrevious = false;
    PuppetMode m_mode = PuppetMode::Active;
    float m_pinWeight = 1.0f;
    float m_muscleWeight = 1.0f;
    float m_muscleStrength = DEFAULT_MUSCLE_STRENGTH;
    float m_muscleDamping = DEFAULT_MUSCLE_DAMPING;
    bool m_dead = false;
};

} // namespace eng
