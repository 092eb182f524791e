/*
 * Opens a hidden, fixed-size test window and then a renderer on its GL context, in that order
 * because the renderer cannot be created without the context.
 */
#include "OffscreenGl.hpp"

namespace eng::test {
Window::OpenResult OpenTestWindow(int width, int height) {
    WindowConfig config;
    config.title = "render test";
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.resizable = false;
    config.vsync = false;
    return Window::Open(config);
}

OffscreenGl OpenOffscreenGl(int width, int height) {
    OffscreenGl gl;
    Window::OpenResult opened = OpenTestWindow(width, height);
    if (!opened.window) {
        gl.error = opened.error;
        return gl;
    }
    gl.window = std::move(opened.window);
    Renderer::CreateResult created = Renderer::Create(Window::ProcLoader());
    if (!created.renderer) {
        gl.error = created.error;
        // Closes the window again, so a failure leaves both pointers null and just the error set.
        gl.window.reset();
        return gl;
    }
    gl.renderer = std::move(created.renderer);
    return gl;
}

} // namespace eng::test
