/*
 * Opens a hidden window, then creates a renderer on its context, and hands both back only when
 * both succeed. On failure the pointers stay null and error holds the reason.
 */
#include "engine/render/Offscreen.hpp"

#include <cstdlib>

namespace eng {

OffscreenRenderer OpenOffscreenRenderer(int width, int height, std::string title) {
    // An explicit choice in the environment wins.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    OffscreenRenderer target;
    WindowConfig config;
    config.title = std::move(title);
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.resizable = false;
    config.vsync = false;
    Window::OpenResult opened = Window::Open(config);
    if (!opened.window) {
        target.error = opened.error;
        return target;
    }
    // Needs the window opened above, whose context supplies the functions.
    Renderer::CreateResult created = Renderer::Create(Window::ProcLoader());
    if (!created.renderer) {
        target.error = created.error;
        return target;
    }
    // Moved only now, so a renderer failure closes the local window on return.
    target.window = std::move(opened.window);
    target.renderer = std::move(created.renderer);
    return target;
}

} // namespace eng
