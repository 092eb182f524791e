#include "game/Misc/WorldPainter.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/UIPainter.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/MeshLook.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace {
constexpr float SOLDIER_SHADOW_RADIUS = 0.45f;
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
    eng::UIPainter* painter = m_engine->FindService<eng::UIPainter>();
    eng::Renderer* renderer = painter ? painter->AttachedRenderer() : nullptr;
    if (!renderer) return;
    const eng::Camera* camera = nullptr;
    for (eng::Camera* candidate : eng::Object::FindAllOfType<eng::Camera>())
        if (candidate->Enabled()) {
            camera = candidate;
            break;
        }
    if (!camera) return;
    renderer->SetCamera(camera->ViewMatrix(), camera->ProjectionMatrix());
    renderer->SetLight(m_light);
    int drawn = 0;
    for (const MeshLook* look : eng::Object::FindAllOfType<MeshLook>()) {
        if (!look->Enabled()) continue;
        const glm::mat4 model = glm::scale(look->GetTransform().LocalToWorld(), look->Size());
        renderer->DrawMesh(look->Mesh(), model, look->SharedMaterial());
        ++drawn;
    }
    for (const FlockAgentPawn* pawn : eng::Object::FindAllOfType<FlockAgentPawn>()) {
        glm::vec3 feet = pawn->GetTransform().Position();
        feet.y = 0.02f;
        renderer->DrawBlobShadow(feet, SOLDIER_SHADOW_RADIUS);
    }
    m_lastDrawn = drawn;
}
