// Procedural key poses of the soldier (idle, run cycle, attack variants, jump attack, fall, get up,
// celebrate, drop, new weapon, on horse) and the animator controller whose states and parameters pick
// them, plus the key-pose machinery every humanoid's pose source shares (mixing, forward kinematics
// onto the ragdoll, blending the animator's cross-fades). Needs eng_animation and eng_physics.
#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Puppet.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace content {

// ---- key poses of the humanoid ragdoll ----

inline constexpr std::size_t HUMANOID_BONES = static_cast<std::size_t>(eng::HumanoidBone::COUNT);

// Joint angles in degrees per bone (x pitch, y twist, z roll; the hips' are relative to the root) and
// the hips' offset from where they stand at rest. Plain values: no allocation.
struct KeyPose {
    std::array<glm::vec3, HUMANOID_BONES> angles{};
    glm::vec3 hipsOffset{0.0f};

    [[nodiscard]] glm::vec3& Angle(eng::HumanoidBone bone) { return angles[static_cast<std::size_t>(bone)]; }
    [[nodiscard]] const glm::vec3& Angle(eng::HumanoidBone bone) const {
        return angles[static_cast<std::size_t>(bone)];
    }
};

// Linear blend of every angle and the hips' offset.
[[nodiscard]] KeyPose MixKeyPoses(const KeyPose& a, const KeyPose& b, float t);
// Smooth step of `t` clamped to [0, 1].
[[nodiscard]] float SmoothStep01(float t);
// A state's time as a pose reads it: within the pass for a loop, clamped to 1 for a one-shot.
[[nodiscard]] float KeyPoseTime(const eng::StateStatus& state);
// Forward kinematics of `pose` into the puppet's targets, placed at its target root and scaled to its
// rest pose (a taller or shorter body). Needs one target per humanoid bone. True when every target of
// `out` was written.
bool WriteKeyPose(const KeyPose& pose, const eng::Puppet& puppet, eng::PuppetPose& out);

// The animator's key pose: `evaluate(stateHash, time)` for the current state, blended with the state
// fading out during a cross-fade. None without a current state.
template <class Evaluate>
[[nodiscard]] std::optional<KeyPose> AnimatorKeyPose(const eng::Animator& animator, Evaluate&& evaluate) {
    const std::optional<eng::StateStatus> current = animator.CurrentState();
    if (!current) return std::nullopt;
    KeyPose key = evaluate(current->hash, KeyPoseTime(*current));
    if (animator.IsFading()) {
        if (const std::optional<eng::StateStatus> previous = animator.PreviousState())
            key = MixKeyPoses(evaluate(previous->hash, KeyPoseTime(*previous)), key, animator.BlendWeight());
    }
    return key;
}

// ---- the soldier ----

// State names of the soldier controller.
inline constexpr const char* SOLDIER_STATE_IDLE = "Soldier-Idle";
inline constexpr const char* SOLDIER_STATE_RUN = "Soldier-Run";
inline constexpr const char* SOLDIER_STATE_ATTACK = "Soldier-Attack";
inline constexpr const char* SOLDIER_STATE_JUMP_ATTACK = "Soldier-JumpAttack";
inline constexpr const char* SOLDIER_STATE_FALL = "Soldier-Fall";
inline constexpr const char* SOLDIER_STATE_LYING = "Soldier-Lying";
inline constexpr const char* SOLDIER_STATE_GET_UP = "Soldier-GetUp";
inline constexpr const char* SOLDIER_STATE_CELEBRATE = "Soldier-Celebrate";
inline constexpr const char* SOLDIER_STATE_DROP = "Soldier-Drop";
inline constexpr const char* SOLDIER_STATE_NEW_WEAPON = "Soldier-NewWeapon";
inline constexpr const char* SOLDIER_STATE_ON_HORSE = "Soldier-OnHorse";
inline constexpr const char* SOLDIER_STATE_AIM = "Soldier-Aim";

// The shared controller (built once).
[[nodiscard]] std::shared_ptr<const eng::AnimatorController> SoldierAnimatorController();

// A pose source for the puppet that follows `animator` (held by weak handle: with the animator gone
// the rest pose is kept). Allocates nothing per step.
[[nodiscard]] eng::Puppet::FullPoseSource SoldierPoseSource(eng::Animator& animator);

} // namespace content
