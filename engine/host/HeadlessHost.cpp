/*
 * Drives an Engine in a loop with no visible window, rendering to an offscreen target on request.
 * Run opens that target only if a screenshot path is set, steps the engine frame by frame, paces
 * itself against the steady clock unless fast is set, and saves the pixels at the end. A failed
 * screenshot goes into the result's error and the log but does not stop the frames.
 */
#include "engine/host/HeadlessHost.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/host/detail/FrameDrawing.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/time/Clock.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace eng {

namespace {

// Null clock: the engine's virtual one.
EngineOptions MakeEngineOptions(const HostOptions& options) {
    EngineOptions engineOptions;
    if (!options.fast) engineOptions.clock = std::make_unique<RealClock>();
    return engineOptions;
}

} // namespace

struct HeadlessHost::Drawing {
    OffscreenRenderer target;
    std::unique_ptr<detail::FrameDrawing> frames; // released before the target
};

// m_options is filled first, by declaration order, so the engine options are read from it and not
// from the moved-from parameter. A frame time that is zero, negative, infinite or NaN falls back
// to 1/60 s.
HeadlessHost::HeadlessHost(HostOptions options, double frameDt)
    : m_options(std::move(options)),
      m_dt(std::isfinite(frameDt) && frameDt > 0.0 ? frameDt : DEFAULT_FRAME_DT),
      m_engine(std::make_unique<Engine>(MakeEngineOptions(m_options))) {}

HeadlessHost::~HeadlessHost() {
    // The frame drawing was built on the engine, so it has to go while the engine still exists.
    m_drawing.reset();
    m_engine.reset();
}

bool HeadlessHost::OpenDrawing(std::string& error) {
    const DeviceProfile profile = Device::Profile();
    const glm::ivec2 size{std::max(1, profile.screenWidth), std::max(1, profile.screenHeight)};
    auto drawing = std::make_unique<Drawing>();
    drawing->target = OpenOffscreenRenderer(size.x, size.y, "Dravolk (offscreen)");
    // On failure the local drawing is dropped and m_drawing stays null, which makes Run skip its
    // drawing steps.
    if (!drawing->target.renderer) {
        error = "no screenshot: no GL context (" + drawing->target.error + ")";
        return false;
    }
    Window* window = drawing->target.window.get();
    drawing->frames = std::make_unique<detail::FrameDrawing>(*m_engine, *drawing->target.renderer,
                                                             [window] { return window->DrawableSize(); });
    m_drawing = std::move(drawing);
    return true;
}

HostRunResult HeadlessHost::Run() {
    HostRunResult result;
    const bool screenshot = !m_options.screenshotPath.empty();
    if (screenshot && !m_drawing && !OpenDrawing(result.error)) Log(LogLevel::Error, "host", result.error);
    // Running until quit, any frame may be the last one.
    const bool drawEveryFrame = m_options.frames <= 0;
    if (m_drawing) m_drawing->frames->SetEnabled(drawEveryFrame);

    auto nextFrame = std::chrono::steady_clock::now();
    while (m_options.frames <= 0 || result.frames < m_options.frames) {
        // result.frames counts finished frames: with 10 asked for, drawing is switched on at 9,
        // just before the tenth.
        if (m_drawing && !drawEveryFrame && result.frames == m_options.frames - 1)
            m_drawing->frames->SetEnabled(true);
        if (m_options.fast) {
            m_engine->RunFrame(m_dt);
        } else {
            m_engine->RunFrame();
        }
        ++result.frames;
        if (m_engine->QuitRequested()) {
            result.quit = true;
            break;
        }
        if (!m_options.fast) {
            const int fps = Time::TargetFrameRate();
            const double period = fps > 0 ? 1.0 / fps : m_dt;
            // Each deadline is added to the previous one, not to the current time, so small sleep
            // overruns do not accumulate. At a target of 30 a step is about 33.3 ms; with no
            // positive target it is m_dt.
            nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(period));
            const auto now = std::chrono::steady_clock::now();
            // A slow frame is not made up for by a burst of short ones.
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }

    if (m_drawing) {
        if (m_drawing->frames->DrawnFrames() == 0) {
            result.error = "no screenshot: the game quit before the last frame";
        } else if (SavePng(m_drawing->target.renderer->ReadPixels(), m_options.screenshotPath)) {
            result.screenshotSaved = true;
        } else {
            result.error = "could not write the screenshot to " + m_options.screenshotPath;
        }
        m_drawing->frames->SetEnabled(false);
        if (!result.error.empty()) Log(LogLevel::Error, "host", result.error);
    }
    return result;
}

} // namespace eng
