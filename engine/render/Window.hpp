// The game window: an SDL2 window with an OpenGL 3.3 core context, and its input drained into plain events.
// One per process. With SDL_VIDEODRIVER=offscreen it has a working context and no display.
#pragma once

#include "engine/render/GlLoader.hpp"
#include "engine/render/WindowEvent.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace eng {

struct WindowConfig {
    std::string title = "Dravolk";
    int width = 540;
    int height = 960;
    bool hidden = false;
    bool resizable = true;
    bool vsync = true;
};

class Window {
public:
    struct OpenResult {
        std::unique_ptr<Window> window; // null on failure
        std::string error;
    };
    [[nodiscard]] static OpenResult Open(const WindowConfig& config);

    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Entry points of this window's context, for Renderer::Create.
    [[nodiscard]] static GlProcLoader ProcLoader();

    [[nodiscard]] glm::ivec2 DrawableSize() const;
    [[nodiscard]] bool HasFocus() const;
    void SetTitle(std::string_view title);
    void Swap();
    // Everything that happened since the last call; the span is valid until the next one.
    [[nodiscard]] std::span<const WindowEvent> PollEvents();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
