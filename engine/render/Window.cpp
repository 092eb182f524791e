/*
 * Opens the SDL window, creates its GL context and turns SDL's event queue into WindowEvent
 * values. Open fills an Impl one step at a time and Impl's destructor undoes the steps that were
 * reached, so a failed return needs no cleanup code of its own. PollEvents keeps the focus flag up
 * to date and refills one vector inside Impl, which the returned span points into. Pointer
 * positions pass through ToPixels on the way, so input and drawing share one coordinate system.
 */
#include "engine/render/Window.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>
#include <vector>

namespace eng {
namespace {

// Sorted, because PinLibrariesLoadedSince looks names up with a binary search.
std::vector<std::string> LoadedLibraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program can be listed with an empty name, which is of no use for reopening
            // it.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // A non-zero return would end the walk at the first library.
            return 0;
        },
        &names);
    std::sort(names.begin(), names.end());
    return names;
}

// The GL driver keeps allocations past its unload, and SDL unloads it with the window; the leak checker then
// reports them with unreadable stacks. Libraries the context brought in stay loaded for the process instead.
void PinLibrariesLoadedSince(const std::vector<std::string>& before) {
    // RTLD_NOLOAD only touches libraries that are still resident, and RTLD_NODELETE then marks
    // them so that a later dlclose does not unmap them.
    for (const std::string& name : LoadedLibraries())
        if (!std::binary_search(before.begin(), before.end(), name))
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void* LoadGlFunction(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// SDL counts left, middle and right as 1, 2 and 3; WindowEvent counts them from 0, so a right
// click arrives as 3 and leaves as 2.
int ButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_MIDDLE:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    default:
        return 0;
    }
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Starts true, so a first focus gain after opening adds no event; one is reported only after a
    // loss.
    bool focused = true;
    std::vector<WindowEvent> events;

    // The context goes before the window it was made for. Either may be null when Open stopped
    // early, but the video subsystem was always started before an Impl existed.
    ~Impl() {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window coordinates to drawable pixels, y from the bottom.
    [[nodiscard]] glm::vec2 ToPixels(int x, int y) const {
        int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        // On a high-DPI display the two sizes differ: with a 540x960 window and a 1080x1920
        // drawable both scales are 2, and a click at (100, 200) becomes (200, 1520). A zero window
        // size falls back to a scale of 1 instead of dividing by zero.
        const float scaleX =
            windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
        const float scaleY =
            windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
        return {static_cast<float>(x) * scaleX,
                static_cast<float>(drawableHeight) - static_cast<float>(y) * scaleY};
    }

    // Id 0 means SDL tied the event to no particular window, so it is accepted too.
    [[nodiscard]] bool Ours(Uint32 windowId) const {
        return windowId == 0 || windowId == SDL_GetWindowID(window);
    }
};

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

Window::OpenResult Window::Open(const WindowConfig& config) {
    // Returns before an Impl exists, so a failed init is not matched by a quit.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {nullptr, std::string("video: ") + SDL_GetError()};
    auto impl = std::make_unique<Impl>(); // from here on, Impl undoes the init

    // SDL reads these attributes while creating the window and context, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const int width = config.width > 0 ? config.width : 1;
    const int height = config.height > 0 ? config.height : 1;
    // Taken before the window exists, since creating it or the context is what brings the driver
    // libraries in.
    const std::vector<std::string> before = LoadedLibraries();
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
    if (impl->window == nullptr) return {nullptr, std::string("window: ") + SDL_GetError()};
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context == nullptr) return {nullptr, std::string("OpenGL 3.3 core context: ") + SDL_GetError()};
    PinLibrariesLoadedSince(before);
    // Acts on the current context, which SDL_GL_CreateContext has just set. The result is not
    // checked, so a refused interval does not fail Open.
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    // The constructor is private, which make_unique could not call.
    return {std::unique_ptr<Window>(new Window(std::move(impl))), {}};
}

GlProcLoader Window::ProcLoader() {
    return &LoadGlFunction;
}

glm::ivec2 Window::DrawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &width, &height);
    return {width, height};
}

bool Window::HasFocus() const {
    return m_impl->focused;
}

void Window::SetTitle(std::string_view title) {
    // A string_view need not end in a null character, so SDL gets a terminated copy.
    SDL_SetWindowTitle(m_impl->window, std::string(title).c_str());
}

void Window::Swap() {
    SDL_GL_SwapWindow(m_impl->window);
}

std::span<const WindowEvent> Window::PollEvents() {
    Impl& w = *m_impl;
    w.events.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            w.events.push_back({WindowEventKind::Quit});
            break;
        case SDL_WINDOWEVENT:
            if (!w.Ours(event.window.windowID)) break;
            // Comparing with the stored flag drops repeats, so gains and losses strictly
            // alternate.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !w.focused) {
                w.focused = true;
                w.events.push_back({WindowEventKind::FocusGained});
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && w.focused) {
                w.focused = false;
                w.events.push_back({WindowEventKind::FocusLost});
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                WindowEvent resized{WindowEventKind::Resized};
                // The event itself carries window coordinates; the drawable size is asked for
                // separately to get pixels.
                resized.size = DrawableSize();
                w.events.push_back(resized);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!w.Ours(event.button.windowID)) break;
            w.events.push_back({event.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::PointerDown
                                                                  : WindowEventKind::PointerUp,
                                w.ToPixels(event.button.x, event.button.y),
                                ButtonIndex(event.button.button)});
            break;
        case SDL_MOUSEMOTION:
            if (!w.Ours(event.motion.windowID)) break;
            w.events.push_back({WindowEventKind::PointerMove, w.ToPixels(event.motion.x, event.motion.y)});
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is skipped, so holding Escape gives one Back.
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE ||
                 event.key.keysym.sym == SDLK_AC_BACK))
                w.events.push_back({WindowEventKind::Back});
            break;
        default:
            break;
        }
    }
    return w.events;
}

} // namespace eng
