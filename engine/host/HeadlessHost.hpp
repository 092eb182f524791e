// Runs an Engine without a window for a number of frames or until the game quits. By default on the real
// clock, one frame per frame dt (or per the frame-rate target) with the device epoch on the system clock,
// as a device would run; with `fast`, on a virtual clock at a fixed frame dt as fast as the CPU allows.
// Draws nothing, except the last frame when a screenshot is asked for: then it opens an offscreen GL
// context for it. Needs eng_core, eng_render and eng_ui.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/host/HostOptions.hpp"
#include "engine/host/HostRun.hpp"

#include <memory>

namespace eng {

class HeadlessHost {
public:
    static constexpr double DEFAULT_FRAME_DT = 1.0 / 60.0;

    // Makes the engine (the one engine of the process while the host lives). Only fast, frames and
    // screenshotPath of the options matter here; ApplyHostOptions does the rest.
    explicit HeadlessHost(HostOptions options, double frameDt = DEFAULT_FRAME_DT);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    [[nodiscard]] Engine& GetEngine() noexcept { return *m_engine; }
    [[nodiscard]] const HostOptions& Options() const noexcept { return m_options; }

    // Runs options.frames frames (0: until quit) and stops early once a quit has been delivered. With a
    // screenshot path, the last frame is drawn (every frame when running until quit) and saved as PNG.
    HostRunResult Run();

private:
    struct Drawing;
    [[nodiscard]] bool OpenDrawing(std::string& error);

    HostOptions m_options;
    double m_dt;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Drawing> m_drawing; // released before the engine
};

} // namespace eng
