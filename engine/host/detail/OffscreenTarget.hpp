// A hidden window with a GL context and a renderer, for drawing frames nobody watches (screenshots of
// headless runs). Prefers SDL's offscreen video driver. Internal to eng_host.
#pragma once

#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"

#include <memory>
#include <string>

namespace eng::detail {

struct OffscreenTarget {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer; // released first: it needs the context
    std::string error;
};

[[nodiscard]] OffscreenTarget OpenOffscreenTarget(int width, int height);

} // namespace eng::detail
