// Draws the game world: every enabled MeshLook (a translucent unlit dark plane is a blob shadow), the
// solid colliders of objects that have no look (big static boxes as the ground), lit by one directional
// light with hard shadows around a focus point. `WorldPainter` does it each Render phase, before the UI,
// from the live rendering camera into the renderer the host attached to the UI painter (so only in the
// frames the host draws: every frame in the window, the last one headless with a screenshot); the
// snapshot tool calls DrawWorld with a camera of its own. Needs eng_render, eng_camera, eng_physics and
// eng_ui.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/Material.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Renderer;
}

struct WorldView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 focus{0.0f}; // where the light's shadow map is centred
    eng::ShadowMode shadows = eng::ShadowMode::Hard;
};

// Draws the current engine's scene into a frame already begun, walking it without allocating. Returns
// the mesh instances drawn, blob shadows included.
int DrawWorld(eng::Renderer& renderer, const WorldView& view);

class WorldPainter final : public eng::Component {
public:
    // Before the UI painter: the overlay goes on top anyway, the order only keeps frames alike.
    static constexpr int RENDER_ORDER = -1000;

    // Meshes drawn in the last painted frame.
    [[nodiscard]] int LastDrawn() const noexcept { return m_lastDrawn; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Paint();

    eng::Engine* m_engine = nullptr;
    eng::SystemId m_system = 0;
    int m_lastDrawn = 0;
};
