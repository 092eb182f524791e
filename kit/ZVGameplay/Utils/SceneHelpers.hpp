// Static helpers over the scenes, the pointer and colliders: scene loads by name, the input relay to
// the facade's core input, the pointer in screen-width units, random points in colliders and bounds,
// and the overlap test used when scattering spawned objects. Needs eng_scenes, eng_physics, eng_ui.
#pragma once

#include "engine/scenes/SceneLoadMode.hpp"

#include <span>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Object;
class SphereCollider;
} // namespace eng

namespace ZVGameplay {

class SceneHelper {
public:
    SceneHelper() = delete;
    static void ReloadScene();
    // False (and nothing loaded) for a scene the build does not hold.
    static bool LoadSceneByName(std::string_view m_name, eng::SceneLoadMode mode);
    [[nodiscard]] static bool IsSceneValid(std::string_view m_name);
    // Unloads a loaded scene in the background; false when none of that name is loaded.
    static bool UnloadScene(std::string_view m_name);
};

class ZVInput {
public:
    ZVInput() = delete;
    [[nodiscard]] static bool GetMouseButtonDown(int fingerIndex);
    [[nodiscard]] static bool GetMouseButton(int fingerIndex);
    [[nodiscard]] static bool GetMouseButtonUp(int fingerIndex);
};

class InputExtension {
public:
    InputExtension() = delete;
    // Pointer position divided by the screen width on both axes, so y runs up to height / width.
    [[nodiscard]] static glm::vec2 unescaledMousePosition();
};

struct Bounds {
    glm::vec3 centre{0.0f};
    glm::vec3 extents{0.0f};
};

class ColliderExtension {
public:
    ColliderExtension() = delete;
    [[nodiscard]] static glm::vec3 RandomPointInSphere(const eng::SphereCollider& col);
    [[nodiscard]] static glm::vec3 RandomPointInBounds(const Bounds& bounds);
};

class CollisionHelper {
public:
    CollisionHelper() = delete;
    // Whether the target's collider penetrates the collider of any other listed object nearer than
    // `distance`; true at once when the target has no collider.
    [[nodiscard]] static bool
    DoesIntersectWithOtherSpawnedObjects(const eng::Object& target,
                                         std::span<eng::Object* const> objectsToCheck, float distance);
};

} // namespace ZVGameplay
