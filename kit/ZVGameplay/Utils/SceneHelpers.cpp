/*
 * Stateless helpers that check their preconditions before they reach the engine. Scene calls look
 * the name up first and report a refusal through their result, while the button queries go through
 * the umbrella's core and read as not pressed when there is none. The rest is geometry: a pointer
 * scaled by screen width, random points in a sphere or box, and a two-stage overlap test that
 * measures distance before asking physics.
 */
#include "kit/ZVGameplay/Utils/SceneHelpers.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/ui/Input.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <glm/geometric.hpp>

namespace ZVGameplay {

void SceneHelper::ReloadScene() {
    eng::SceneManager& scenes = eng::SceneManager::Get();
    scenes.LoadScene(scenes.ActiveSceneName());
}

bool SceneHelper::IsSceneValid(std::string_view m_name) {
    return eng::SceneManager::Get().IsSceneInBuild(m_name);
}

bool SceneHelper::LoadSceneByName(std::string_view m_name, eng::SceneLoadMode mode) {
    // Checked before either kind of load, so a refused name leaves the loaded scenes as they are.
    if (!IsSceneValid(m_name)) return false;
    eng::SceneManager& scenes = eng::SceneManager::Get();
    if (mode == eng::SceneLoadMode::Additive)
        scenes.LoadSceneAdditive(m_name);
    else
        scenes.LoadScene(m_name);
    return true;
}

bool SceneHelper::UnloadScene(std::string_view m_name) {
    eng::SceneManager& scenes = eng::SceneManager::Get();
    if (!scenes.IsSceneLoaded(m_name)) return false;
    scenes.UnloadSceneAsync(m_name);
    return true;
}

namespace {
const ZVCore::Umbrella::CoreAccess* Core() {
    return ZVCore::Umbrella::Core();
}
} // namespace

bool ZVInput::GetMouseButtonDown(int fingerIndex) {
    const auto* core = Core();
    return core && core->GetMouseButtonDown(fingerIndex);
}

bool ZVInput::GetMouseButton(int fingerIndex) {
    const auto* core = Core();
    return core && core->GetMouseButton(fingerIndex);
}

bool ZVInput::GetMouseButtonUp(int fingerIndex) {
    const auto* core = Core();
    return core && core->GetMouseButtonUp(fingerIndex);
}

glm::vec2 InputExtension::unescaledMousePosition() {
    const eng::Input* input = eng::Input::Find();
    const glm::vec2 pointer = input ? input->Position(0) : glm::vec2(0.0f);
    const int width = eng::Device::Profile().screenWidth;
    if (width <= 0) return glm::vec2(0.0f);
    // One divisor for both axes keeps distances undistorted: at width 1080, the pointer (540,
    // 1620) becomes (0.5, 1.5).
    return pointer / static_cast<float>(width);
}

glm::vec3 ColliderExtension::RandomPointInSphere(const eng::SphereCollider& col) {
    const eng::Transform& transform = col.GetTransform();
    // The object's position serves as the centre and its local x scale stretches the radius:
    // radius 0.5 at scale 2 reaches 1 unit out.
    return transform.Position() + eng::Random::InsideUnitSphere() * col.Radius() * transform.LocalScale().x;
}

glm::vec3 ColliderExtension::RandomPointInBounds(const Bounds& bounds) {
    // Extents are half sizes: centre 5 with extent 2 spans 3 to 7 on that axis.
    const glm::vec3 min = bounds.centre - bounds.extents;
    const glm::vec3 max = bounds.centre + bounds.extents;
    return {eng::Random::Range(min.x, max.x), eng::Random::Range(min.y, max.y),
            eng::Random::Range(min.z, max.z)};
}

bool CollisionHelper::DoesIntersectWithOtherSpawnedObjects(const eng::Object& target,
                                                           std::span<eng::Object* const> objectsToCheck,
                                                           float distance) {
    const eng::Collider* own = target.GetComponent<eng::Collider>();
    if (!own) return true;
    const glm::vec3 position = target.GetTransform().Position();
    for (const eng::Object* other : objectsToCheck) {
        // The list may hold empty entries, destroyed objects and the target itself, which would
        // otherwise count as overlapping with itself.
        if (!other || other->IsDestroyed() || other == &target) continue;
        const glm::vec3 d = other->GetTransform().Position() - position;
        // Compares squares to spare a square root: at distance 3, objects whose positions are 3 or
        // more units apart are skipped. Positions are measured, not surfaces, so the distance has
        // to allow for the size of the colliders.
        if (glm::dot(d, d) >= distance * distance) continue;
        const eng::Collider* collider = other->GetComponent<eng::Collider>();
        if (!collider) continue;
        if (eng::Physics::ComputePenetration(*own, *collider)) return true;
    }
    return false;
}

} // namespace ZVGameplay
