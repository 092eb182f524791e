// The horse templates (a horse body with its trigger volume, gallop sound and animator, carrying a rider
// built from the soldier template) and the arrow template (a thin trigger capsule with a team colour).
// Needs the game's cavalry, arrow and soldier body, and the soldier templates.
#pragma once

namespace content {

inline constexpr const char* CAVALRY_TEMPLATE = "Prefabs/Units/Cavalry";
inline constexpr const char* ARROW_TEMPLATE = "Prefabs/Units/Arrow";

// Names inside a cavalry instance (the horse's children).
inline constexpr const char* CAVALRY_HORSE_OBJECT = "Horse";
inline constexpr const char* CAVALRY_RIDER_OBJECT = "Rider";
// Where the rider sits on the horse (local to the cavalry root).
inline constexpr float CAVALRY_SADDLE_HEIGHT = 1.1f;
// Arrow flight speed, units per second.
inline constexpr float ARROW_SPEED = 20.0f;

// Registers both templates (again: replaces the builders).
void RegisterCavalryTemplates();
void RegisterCavalryTemplate();
void RegisterArrowTemplate();

} // namespace content
