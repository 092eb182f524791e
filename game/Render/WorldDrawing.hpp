// Draws the game world into a frame already begun: every enabled MeshLook (a translucent unlit plane is a
// blob shadow), the solid colliders of objects that have no look (big static boxes as the ground), lit by
// one directional light with hard shadows around a focus point. `WorldPass` does it each Render phase,
// before the UI, from the live rendering camera into the renderer the host attached to the UI painter;
// the snapshot tool calls DrawWorld with a camera of its own. Needs eng_render, eng_camera, eng_physics
// and eng_ui.
#pragma once

#include "engine/core/Engine.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Renderer;
}

struct WorldView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 focus{0.0f}; // where the light's shadow map is centred
};

// Walks the current engine's scene; allocates nothing.
void DrawWorld(eng::Renderer& renderer, const WorldView& view);

// The world pass of a game with a display: draws only in frames the host draws (a renderer attached to
// the UI painter) and while a rendering camera is active.
class WorldPass final : public eng::EngineService {
public:
    // Before the UI painter's order.
    static constexpr int RENDER_ORDER = 500;

    explicit WorldPass(eng::Engine& engine);
    ~WorldPass() override;
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

private:
    void Draw();

    eng::Engine* m_engine;
    eng::SystemId m_system = 0;
};
