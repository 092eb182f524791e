#include "game/Misc/WorldPainter.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/UIPainter.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Misc/MeshLook.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace {

// Static boxes wider than this without a look are the ground.
constexpr float GROUND_SIZE = 40.0f;
// Trigger capsules thinner than this are missiles (arrows) and drawn; other triggers are sensing volumes.
constexpr float MISSILE_RADIUS = 0.1f;
// How far in front of the live camera its light's shadows are centred.
constexpr float FOCUS_DISTANCE = 20.0f;

const eng::Material GRASS{{0.42f, 0.55f, 0.30f, 1.0f}};
const eng::Material STONE{{0.55f, 0.52f, 0.48f, 1.0f}};
const eng::Material METAL{{0.70f, 0.70f, 0.74f, 1.0f}};
const eng::Material WOOD{{0.45f, 0.30f, 0.16f, 1.0f}};

eng::DirectionalLight LightAround(const glm::vec3& focus) {
    eng::DirectionalLight light;
    light.direction = glm::normalize(glm::vec3(-0.45f, -1.0f, 0.35f));
    light.shadows = eng::ShadowMode::Hard;
    light.shadowCentre = focus;
    light.shadowRadius = 30.0f;
    light.shadowStrength = 0.55f;
    return light;
}

// A translucent unlit dark plane is the game's blob shadow: drawn as the renderer's soft disc.
bool IsBlobShadow(const MeshLook& look) {
    const eng::Material& material = look.SharedMaterial();
    const eng::Colour& colour = material.colour;
    return look.Mesh() == eng::PrimitiveMesh::Plane && material.unlit && colour.a < 1.0f &&
           colour.r + colour.g + colour.b < 0.3f;
}

int DrawLook(eng::Renderer& renderer, const eng::Object& object, const MeshLook& look) {
    const eng::Transform& transform = object.GetTransform();
    if (IsBlobShadow(look)) {
        const glm::vec3 scale = transform.LossyScale() * look.Size();
        const float radius = 0.5f * std::max(std::abs(scale.x), std::abs(scale.z));
        renderer.DrawBlobShadow(transform.Position(), radius, look.SharedMaterial().colour.a);
        return 1;
    }
    // A look sized from its object's collider is centred on it.
    glm::mat4 toWorld = transform.LocalToWorld();
    if (const eng::Collider* collider = object.GetComponent<eng::Collider>())
        toWorld = glm::translate(toWorld, collider->Centre());
    renderer.DrawMesh(look.Mesh(), glm::scale(toWorld, look.Size()), look.SharedMaterial());
    return 1;
}

// Unit mesh sizes: capsule and cylinder diameter 1, height 2 along Y; sphere and box 1.
int DrawCollider(eng::Renderer& renderer, const eng::Collider& collider, const eng::Material& material) {
    const glm::mat4 toWorld =
        collider.GetTransform().LocalToWorld() * glm::translate(glm::mat4(1.0f), collider.Centre());
    switch (collider.Shape()) {
    case eng::ColliderShape::Box: {
        const auto& box = static_cast<const eng::BoxCollider&>(collider);
        renderer.DrawMesh(eng::PrimitiveMesh::Box, glm::scale(toWorld, box.Size()), material);
        return 1;
    }
    case eng::ColliderShape::Sphere: {
        const auto& sphere = static_cast<const eng::SphereCollider&>(collider);
        renderer.DrawMesh(eng::PrimitiveMesh::Sphere, glm::scale(toWorld, glm::vec3(2.0f * sphere.Radius())),
                          material);
        return 1;
    }
    case eng::ColliderShape::Capsule:
        break;
    }
    const auto& capsule = static_cast<const eng::CapsuleCollider&>(collider);
    // Turn the capsule's axis onto the mesh's Y, then a cylinder with a ball at each end, so the caps stay
    // round whatever the length.
    glm::mat4 along(1.0f);
    if (capsule.Axis() == 0) along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(0, 0, 1));
    if (capsule.Axis() == 2) along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(1, 0, 0));
    const glm::mat4 frame = toWorld * along;
    const float radius = capsule.Radius();
    const float half = std::max(0.0f, 0.5f * capsule.Height() - radius);
    renderer.DrawMesh(eng::PrimitiveMesh::Cylinder,
                      glm::scale(frame, glm::vec3(2.0f * radius, std::max(half, 1e-3f), 2.0f * radius)),
                      material);
    for (const float end : {-half, half}) {
        renderer.DrawMesh(
            eng::PrimitiveMesh::Sphere,
            glm::scale(glm::translate(frame, glm::vec3(0.0f, end, 0.0f)), glm::vec3(2.0f * radius)),
            material);
    }
    return 3;
}

// An object with no look shows its collider: thin trigger capsules as arrows, big static boxes as the
// ground, bodies as metal, the rest as stone. Soldiers' and the king's own moving bodies stand beside
// their ragdolls, which show them.
int DrawBareCollider(eng::Renderer& renderer, const eng::Object& object, const eng::Collider& collider) {
    if (!collider.Enabled()) return 0;
    if (collider.IsTrigger()) {
        if (collider.Shape() != eng::ColliderShape::Capsule ||
            static_cast<const eng::CapsuleCollider&>(collider).Radius() >= MISSILE_RADIUS)
            return 0;
        return DrawCollider(renderer, collider, WOOD);
    }
    if (object.GetComponent<FlockAgentPawn>() || object.GetComponent<King>()) return 0;
    if (collider.AttachedBody()) return DrawCollider(renderer, collider, METAL);
    if (collider.Shape() == eng::ColliderShape::Box) {
        const glm::vec3 size =
            static_cast<const eng::BoxCollider&>(collider).Size() * collider.GetTransform().LossyScale();
        if (size.x >= GROUND_SIZE && size.z >= GROUND_SIZE) return DrawCollider(renderer, collider, GRASS);
    }
    return DrawCollider(renderer, collider, STONE);
}

int DrawTree(eng::Renderer& renderer, const eng::Object& object) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return 0;
    int drawn = 0;
    if (const MeshLook* look = object.GetComponent<MeshLook>()) {
        if (look->Enabled()) drawn += DrawLook(renderer, object, *look);
    } else if (const eng::Collider* collider = object.GetComponent<eng::Collider>()) {
        drawn += DrawBareCollider(renderer, object, *collider);
    }
    for (const eng::Object* child : object.Children())
        drawn += DrawTree(renderer, *child);
    return drawn;
}

} // namespace

int DrawWorld(eng::Renderer& renderer, const WorldView& view) {
    renderer.SetCamera(view.view, view.projection);
    eng::DirectionalLight light = LightAround(view.focus);
    light.shadows = view.shadows;
    renderer.SetLight(light);
    int drawn = 0;
    for (const eng::Object* root : eng::Object::Roots())
        drawn += DrawTree(renderer, *root);
    return drawn;
}

void WorldPainter::OnCreate() {
    m_engine = eng::Engine::Current();
    if (m_engine)
        m_system = m_engine->AddSystem(
            eng::Phase::Render, "world.paint", [this] { Paint(); }, RENDER_ORDER);
}

void WorldPainter::OnDestroy() {
    if (m_engine && m_system != 0) m_engine->RemoveSystem(m_system);
    m_system = 0;
}

void WorldPainter::Paint() {
    const eng::UIPainter* painter = m_engine->FindService<eng::UIPainter>();
    eng::Renderer* renderer = painter ? painter->AttachedRenderer() : nullptr;
    if (!renderer) return;
    const eng::Camera* camera = eng::Object::FindFirstOfType<eng::Camera>();
    if (!camera || !camera->IsActiveAndEnabled()) return;
    const eng::Transform& transform = camera->GetTransform();
    WorldView view{camera->ViewMatrix(), camera->ProjectionMatrix(),
                   transform.Position() + transform.Forward() * FOCUS_DISTANCE};
    // The game's light says whether shadows are cast (not on low-end devices).
    if (const GameManager* game = GetComponent<GameManager>()) view.shadows = game->m_light.shadows;
    m_lastDrawn = DrawWorld(*renderer, view);
}
