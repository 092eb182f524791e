/*
 * Builds the window, renderer, engine, event path, drawing and sound in order of need, then loops
 * over events and frames. Open hands out a host only once the window and renderer exist; sound may
 * be missing. In Run, the events go in first because their delivery decides whether a frame runs.
 * Drawing happens inside Engine::RunFrame, through the systems FrameDrawing registers, so the loop
 * itself only swaps and paces.
 */
#include "engine/host/WindowHost.hpp"

#include "engine/audio/AudioOutput.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/host/WindowEvents.hpp"
#include "engine/host/detail/FrameDrawing.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/time/Clock.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace eng {
namespace {

constexpr int MAX_WINDOW_HEIGHT = 1000;
// How often an unfocused window looks for its focus again.
constexpr auto AWAY_POLL = std::chrono::milliseconds(20);

} // namespace

struct WindowHost::Impl {
    HostOptions options;
    // Destroyed bottom to top: sound (closed before the window shuts SDL down), drawing, then the
    // engine (its services may still hold the renderer's textures), then the renderer, then the window
    // that owns the context.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowEvents> events;
    std::unique_ptr<detail::FrameDrawing> drawing;
    std::unique_ptr<AudioOutput> audio;
};

WindowHost::OpenResult WindowHost::Open(HostOptions options) {
    OpenResult result;
    const DeviceProfile profile = Device::Profile();
    WindowConfig config;
    config.width = std::max(1, profile.screenWidth);
    config.height = std::max(1, profile.screenHeight);
    // Only the height is tested, and both sides are halved to keep the shape: 1170x2532 becomes
    // 585x1266, then 292x633. The floor of 1 keeps a very narrow profile from reaching zero width.
    while (config.height > MAX_WINDOW_HEIGHT) {
        config.width = std::max(1, config.width / 2);
        config.height /= 2;
    }

    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    Window::OpenResult opened = Window::Open(config);
    if (!opened.window) {
        result.error = opened.error;
        return result;
    }
    impl->window = std::move(opened.window);
    Renderer::CreateResult created = Renderer::Create(Window::ProcLoader());
    if (!created.renderer) {
        // Returning here destroys impl and so closes the window again; result.host stays null.
        result.error = created.error;
        return result;
    }
    impl->renderer = std::move(created.renderer);

    EngineOptions engineOptions;
    engineOptions.clock = std::make_unique<RealClock>();
    impl->engine = std::make_unique<Engine>(std::move(engineOptions));
    impl->events = std::make_unique<WindowEvents>(*impl->engine, profile);
    impl->events->ApplyScreen(impl->window->DrawableSize());
    // Full-screen ads wait for the player on a visible placeholder.
    sdk::MediationSdk::SetInteractive(true);
    // The lambda keeps a raw pointer. It stays valid when impl moves into the host, because the
    // Window itself stays put on the heap, and drawing is destroyed before it.
    Window* window = impl->window.get();
    impl->drawing = std::make_unique<detail::FrameDrawing>(*impl->engine, *impl->renderer,
                                                           [window] { return window->DrawableSize(); });
    // Open already logs why there is no device; the run goes on silent.
    impl->audio = AudioOutput::Open(*impl->engine);
    if (!impl->audio) Log(LogLevel::Warning, "host", "window opened without sound");
    result.host.reset(new WindowHost(std::move(impl)));
    return result;
}

// m_engine is read out of m_impl, so m_impl must stay declared first in the class.
WindowHost::WindowHost(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl)), m_engine(m_impl->engine.get()) {}

// The order matters: FrameDrawing's destructor calls into the engine and compares renderers, so
// both must still be alive. The renderer and then the window go afterwards with Impl.
WindowHost::~WindowHost() {
    m_impl->audio.reset();
    m_impl->drawing.reset();
    m_impl->events.reset();
    m_impl->engine.reset();
}

Renderer& WindowHost::GetRenderer() noexcept {
    return *m_impl->renderer;
}

Window& WindowHost::GetWindow() noexcept {
    return *m_impl->window;
}

AudioOutput* WindowHost::GetAudioOutput() noexcept {
    return m_impl->audio.get();
}

// With options.frames at 0 or below the loop ends only on a quit. Polls made while the game is
// held do not count as frames.
HostRunResult WindowHost::Run() {
    Impl& impl = *m_impl;
    Engine& engine = *impl.engine;
    HostRunResult result;
    auto nextFrame = std::chrono::steady_clock::now();

    while (impl.options.frames <= 0 || result.frames < impl.options.frames) {
        // Read before Deliver, which may change it, so that sound is switched only when the focus
        // differs after the poll.
        const bool wasFocused = impl.events->Focused();
        const bool runFrame = impl.events->Deliver(impl.window->PollEvents());
        // Sound stops with the game while the window is away.
        if (impl.audio && wasFocused != impl.events->Focused())
            impl.audio->SetPaused(!impl.events->Focused());
        if (!runFrame) {
            std::this_thread::sleep_for(AWAY_POLL);
            // Restarts the schedule, so the first frame back is timed from now and not from before
            // the loss.
            nextFrame = std::chrono::steady_clock::now();
            continue;
        }
        engine.RunFrame();
        impl.window->Swap();
        ++result.frames;
        // Checked after the swap, so the frame in which the game quits is still shown and counted.
        if (engine.QuitRequested()) {
            result.quit = true;
            break;
        }
        // Vsync paces the loop; a frame-rate target slows it further.
        if (const int fps = Time::TargetFrameRate(); fps > 0) {
            // Steps from the last deadline, so small oversleeps do not add up; 60 fps gives steps
            // of 16666 microseconds. A late frame moves the deadline to now, which avoids a burst
            // of catch-up frames.
            nextFrame += std::chrono::microseconds(1'000'000 / fps);
            const auto now = std::chrono::steady_clock::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }

    if (!impl.options.screenshotPath.empty()) {
        if (SavePng(impl.renderer->ReadPixels(), impl.options.screenshotPath))
            result.screenshotSaved = true;
        else
            result.error = "could not write the screenshot to " + impl.options.screenshotPath;
        if (!result.error.empty()) Log(LogLevel::Error, "host", result.error);
    }
    return result;
}

} // namespace eng
