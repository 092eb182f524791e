// The soldier and archer templates: a root holding the pawn object (body, behaviour, main capsule,
// animator) and, beside it, the humanoid ragdoll puppet that follows the soldier's key poses. Needs the
// game's body and behaviour, the poses and the weapon templates.
#pragma once

#include <glm/vec3.hpp>

namespace eng {
class Object;
}

namespace content {

inline constexpr const char* SOLDIER_TEMPLATE = "Prefabs/Units/Soldier";
inline constexpr const char* ARCHER_TEMPLATE = "Prefabs/Units/Archer";

// Names inside an instance: the root's children.
inline constexpr const char* SOLDIER_PAWN_OBJECT = "Pawn";
inline constexpr const char* SOLDIER_RAGDOLL_OBJECT = "Ragdoll";

// Layer of the main capsule: it touches the ground and other soldiers' capsules, never a ragdoll.
inline constexpr int SOLDIER_PAWN_LAYER = 11;
// Puts `object` on that layer and keeps the layer out of the ragdolls' way in the current world.
void UseSoldierPawnLayer(eng::Object& object);

// Main capsule (the body the forces push): radius, height, mass.
inline constexpr float SOLDIER_CAPSULE_RADIUS = 0.3f;
inline constexpr float SOLDIER_CAPSULE_HEIGHT = 1.8f;
inline constexpr float SOLDIER_MAIN_MASS = 1.0f;
// The ragdoll's total mass and height.
inline constexpr float SOLDIER_RAGDOLL_MASS = 70.0f;
inline constexpr float SOLDIER_HEIGHT = 1.8f;

inline constexpr float SOLDIER_DEFAULT_HEALTH = 100.0f;
inline constexpr float SOLDIER_DEFAULT_ATTACK = 10.0f;

// Registers both templates (again: replaces the builders).
void RegisterSoldierTemplates();

// Builds a soldier under a fresh root named `name` at the origin; `archer` adds the bow and the arrow
// template and starts the main body kinematic. Returns the root. Used by the templates and by tests.
eng::Object& BuildSoldier(const char* name, bool archer);

} // namespace content
