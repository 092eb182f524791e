// A hidden window with a GL context and a renderer for tests (SDL_VIDEODRIVER=offscreen), or the reason
// why this machine cannot make one.
#pragma once

#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"

#include <memory>
#include <string>

namespace eng::test {

struct OffscreenGl {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer; // destroyed first: it needs the context
    std::string error;
};

// A hidden window with vsync off.
[[nodiscard]] Window::OpenResult OpenTestWindow(int width, int height);
[[nodiscard]] OffscreenGl OpenOffscreenGl(int width, int height);

} // namespace eng::test
