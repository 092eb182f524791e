// Runs an Engine in the game window: real clock, vsync, the window's events through WindowEvents (mouse
// as pointer 0, Escape as hardware back, focus and close as platform messages, the game and its sound held
// while the window is away), each frame drawn (3D systems, then the UI); the device screen follows the
// window's drawable size, and the engine's mixer played through the audio device when there is one.
// Needs eng_core, eng_render, eng_ui, eng_device and eng_audio.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/host/HostOptions.hpp"
#include "engine/host/HostRun.hpp"

#include <memory>
#include <string>

namespace eng {

class AudioOutput;
class Renderer;
class Window;

class WindowHost {
public:
    struct OpenResult {
        std::unique_ptr<WindowHost> host; // null when there is no display or GL context
        std::string error;
    };
    // Opens the window (its size from the device profile's screen, halved until it fits a desktop) and
    // the renderer, then makes the engine and opens the sound device (a window without sound is still a
    // window: a missing device is logged and the game runs silent). Only frames and screenshotPath of
    // the options matter here.
    [[nodiscard]] static OpenResult Open(HostOptions options);

    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    [[nodiscard]] Engine& GetEngine() noexcept { return *m_engine; }
    [[nodiscard]] Renderer& GetRenderer() noexcept;
    [[nodiscard]] Window& GetWindow() noexcept;
    // Null when no sound device could be opened.
    [[nodiscard]] AudioOutput* GetAudioOutput() noexcept;

    // Runs frames until the game quits (closing the window posts a quit) or options.frames have run;
    // saves the last frame when a screenshot path is set.
    HostRunResult Run();

private:
    struct Impl;
    explicit WindowHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    Engine* m_engine;
};

} // namespace eng
