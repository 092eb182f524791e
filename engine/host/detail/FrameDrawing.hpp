// Brackets the frame's render phase with the renderer's BeginFrame/EndFrame (3D systems draw in between,
// the UI painter last) and attaches the renderer to the UI painter while drawing is on. Internal to
// eng_host.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/render/Colour.hpp"

#include <functional>

#include <glm/vec2.hpp>

namespace eng {
class Renderer;
}

namespace eng::detail {

class FrameDrawing {
public:
    using SizeSource = std::function<glm::ivec2()>;

    FrameDrawing(Engine& engine, Renderer& renderer, SizeSource size);
    ~FrameDrawing();
    FrameDrawing(const FrameDrawing&) = delete;
    FrameDrawing& operator=(const FrameDrawing&) = delete;

    // Off: frames run without drawing (headless frames before the screenshot).
    void SetEnabled(bool enabled);
    // Frames drawn so far.
    [[nodiscard]] int DrawnFrames() const noexcept { return m_drawn; }

private:
    Engine* m_engine;
    Renderer* m_renderer;
    SizeSource m_size;
    SystemId m_begin = 0;
    SystemId m_end = 0;
    bool m_enabled = false;
    bool m_open = false;
    int m_drawn = 0;
};

} // namespace eng::detail
