// The enemy king's template: a root with a kinematic root body and the animator, the humanoid ragdoll
// that follows the king's key poses (three idles picked by "IdleAnim", the panic loop) and the
// inactive launch particles. Needs eng_animation, eng_physics and the shared key-pose machinery.
#pragma once

#include <memory>

namespace eng {
class Animator;
class AnimatorController;
class Object;
class Puppet;
class RigidBody;
} // namespace eng

namespace content {

inline constexpr const char* KING_TEMPLATE = "Prefabs/Units/King";

// Names inside an instance: the root's children.
inline constexpr const char* KING_RAGDOLL_OBJECT = "Ragdoll";
inline constexpr const char* KING_PARTICLE_OBJECT = "LaunchParticles";

// What the king's behaviour reads from its animator.
inline constexpr const char* KING_IDLE_ANIM_PARAM = "IdleAnim";
inline constexpr int KING_IDLE_ANIM_COUNT = 3;
inline constexpr const char* KING_STATE_IDLE_ARMS_CROSSED = "King-IdleArmsCrossed"; // IdleAnim 0
inline constexpr const char* KING_STATE_IDLE_WAVE = "King-IdleWave";                // IdleAnim 1
inline constexpr const char* KING_STATE_IDLE_FIST_SHAKE = "King-IdleFistShake";     // IdleAnim 2
inline constexpr const char* KING_STATE_PANIC = "KingPanic";                        // played directly

// A little taller and heavier than a soldier.
inline constexpr float KING_HEIGHT = 1.9f;
inline constexpr float KING_RAGDOLL_MASS = 85.0f;
inline constexpr float KING_ROOT_MASS = 1.0f;
inline constexpr float KING_TIME_BETWEEN_IDLES = 3.0f;

// The parts a king's behaviour drives, found in an instance (null where missing). Valid this frame only.
struct KingParts {
    eng::Puppet* puppet = nullptr;
    eng::RigidBody* rootBody = nullptr;
    eng::Animator* animator = nullptr;
    eng::Object* particleObject = nullptr;
    eng::RigidBody* hips = nullptr;
};

// The shared controller (built once).
[[nodiscard]] std::shared_ptr<const eng::AnimatorController> KingAnimatorController();

// Builds a king under a fresh root at the origin, with its King behaviour. Returns the root. Used by the
// template and by tests.
eng::Object& BuildKing();

[[nodiscard]] KingParts FindKingParts(eng::Object& root);

// Registers "Prefabs/Units/King" (again: replaces the builder).
void RegisterKingTemplate();

} // namespace content
