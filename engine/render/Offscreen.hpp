// A hidden window with a GL context and a renderer, for frames nobody watches: screenshots of headless
// runs and pixel tests. Prefers SDL's offscreen video driver (no display needed).
#pragma once

#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"

#include <memory>
#include <string>

namespace eng {

struct OffscreenRenderer {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer; // released first: it needs the context
    std::string error;                  // why no context could be made, when none was
};

[[nodiscard]] OffscreenRenderer OpenOffscreenRenderer(int width, int height, std::string title = "Dravolk");

} // namespace eng
