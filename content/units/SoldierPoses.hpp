// Procedural key poses of the soldier (idle, run cycle, attack variants, jump attack, fall, get up,
// celebrate, drop, new weapon, on horse) and the animator controller whose states and parameters pick
// them. The pose source reads the animator each fixed step and writes the ragdoll's target pose.
// Needs eng_animation and eng_physics.
#pragma once

#include "engine/physics/Puppet.hpp"

#include <memory>

namespace eng {
class Animator;
class AnimatorController;
} // namespace eng

namespace content {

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
[[nodiscard]] eng::Puppet::PoseSource SoldierPoseSource(eng::Animator& animator);

} // namespace content
