// Shared set-up of the soldier tests: a wide floor, the flock manager every body registers with, and the
// soldier templates.
#pragma once

#include "content/units/SoldierTemplates.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "game/Flocking/FlockManager.hpp"

#include <glm/vec3.hpp>

namespace gametest {

inline constexpr double FRAME = 1.0 / 60.0;

inline void AddSoldierGround() {
    eng::Object& ground = eng::Object::Create("Ground");
    ground.SetLayer(eng::Layers::FLOOR);
    ground.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.AddComponent<eng::BoxCollider>(glm::vec3(200.0f, 1.0f, 200.0f));
    eng::Object::Create("Flock").AddComponent<FlockManager>();
    content::RegisterSoldierTemplates();
}

} // namespace gametest
