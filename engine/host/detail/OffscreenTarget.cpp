/*
 * Opens a hidden window and a renderer on its context, and returns both or an error text.
 */
#include "engine/host/detail/OffscreenTarget.hpp"

#include <cstdlib>

namespace eng::detail {

OffscreenTarget OpenOffscreenTarget(int width, int height) {
    // No display needed; an explicit choice in the environment wins.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    OffscreenTarget target;
    WindowConfig config;
    config.title = "Dravolk (offscreen)";
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.resizable = false;
    // Nobody watches these frames, so swaps need not wait for a display refresh.
    config.vsync = false;
    Window::OpenResult opened = Window::Open(config);
    if (!opened.window) {
        target.error = opened.error;
        return target;
    }
    Renderer::CreateResult created = Renderer::Create(Window::ProcLoader());
    if (!created.renderer) {
        target.error = created.error;
        return target;
    }
    // Handed over only after both steps succeeded, so a target with an error holds neither object.
    target.window = std::move(opened.window);
    target.renderer = std::move(created.renderer);
    return target;
}

} // namespace eng::detail
