/*
 * Opens and closes the renderer's frame around the other work of the Render phase, using two
 * engine systems that share m_open.
 */
#include "engine/host/detail/FrameDrawing.hpp"

#include "engine/render/Renderer.hpp"
#include "engine/ui/UIPainter.hpp"

#include <limits>

namespace eng::detail {

namespace {
// The sky behind the world.
const Colour CLEAR{0.62f, 0.74f, 0.86f, 1.0f};
} // namespace

FrameDrawing::FrameDrawing(Engine& engine, Renderer& renderer, SizeSource size)
    : m_engine(&engine), m_renderer(&renderer), m_size(std::move(size)) {
    m_begin = engine.AddSystem(
        Phase::Render, "host.begin-frame",
        [this] {
            if (!m_enabled) return;
            const glm::ivec2 target = m_size();
            m_renderer->BeginFrame(target.x, target.y, CLEAR);
            // Records that a frame is open, so the end system closes exactly what was begun, even
            // if drawing is switched off in between.
            m_open = true;
        },
        std::numeric_limits<int>::min());
    m_end = engine.AddSystem(
        Phase::Render, "host.end-frame",
        [this] {
            if (!m_open) return;
            m_renderer->EndFrame();
            m_open = false;
            ++m_drawn;
        },
        std::numeric_limits<int>::max());
    SetEnabled(true);
}

FrameDrawing::~FrameDrawing() {
    // Both systems capture this, so they are removed before the object goes.
    SetEnabled(false);
    m_engine->RemoveSystem(m_begin);
    m_engine->RemoveSystem(m_end);
}

void FrameDrawing::SetEnabled(bool enabled) {
    m_enabled = enabled;
    UIPainter& painter = m_engine->Service<UIPainter>();
    // Detaches only its own renderer; one attached by someone else since then is left alone.
    if (enabled) {
        painter.Attach(m_renderer);
    } else if (painter.AttachedRenderer() == m_renderer) {
        painter.Attach(nullptr);
    }
}

} // namespace eng::detail
