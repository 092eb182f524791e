// Draws the world for the window and the screenshots: every active MeshLook seen through the first
// active camera, lit by one directional light, with blob shadows under the soldiers. Draws only when a
// renderer is attached to the UI painter (headless runs without screenshots draw nothing).
// Needs eng_render, eng_camera and eng_ui.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/render/Material.hpp"

class WorldPainter final : public eng::Component {
public:
    // Before the UI painter: the overlay goes on top anyway, the order only keeps frames alike.
    static constexpr int RENDER_ORDER = -1000;

    eng::DirectionalLight m_light;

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
