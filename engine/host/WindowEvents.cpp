/*
 * Translates window events into engine posts, injected input and device profile changes, and
 * decides whether the engine gets a frame. The constructor keeps the safe-area margins as
 * fractions of the screen, and ApplyScreen rebuilds the safe area from them for each new size.
 * Deliver handles events in order and answers from the focus, loss and quit flags, of which focus
 * and quit carry over between calls.
 */
#include "engine/host/WindowEvents.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Input.hpp"

#include <algorithm>
#include <string>

namespace eng {

WindowEvents::WindowEvents(Engine& engine, const DeviceProfile& profile) : m_engine(&engine) {
    // At least 1, so the divisions below cannot divide by zero.
    const float width = static_cast<float>(std::max(1, profile.screenWidth));
    const float height = static_cast<float>(std::max(1, profile.screenHeight));
    const ScreenRect& safe = profile.safeArea;
    // On a 1000x2000 screen with a safe area at y 100 and 1800 high, bottom is 100 / 2000 = 0.05
    // and top is (2000 - 100 - 1800) / 2000 = 0.05. Resized to 500x1000, that gives y 50 and
    // height 900.
    m_insets = {std::clamp(safe.x / width, 0.0f, 1.0f), std::clamp(safe.y / height, 0.0f, 1.0f),
                std::clamp((width - safe.x - safe.width) / width, 0.0f, 1.0f),
                std::clamp((height - safe.y - safe.height) / height, 0.0f, 1.0f)};
}

bool WindowEvents::ApplyScreen(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) {
        Log(LogLevel::Info, "host",
            "window size " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                " has no area: the screen stays as it was");
        return false;
    }
    const SafeInsets insets = m_insets;
    Device::Edit([&](DeviceProfile& profile) {
        profile.screenWidth = size.x;
        profile.screenHeight = size.y;
        const float width = static_cast<float>(size.x);
        const float height = static_cast<float>(size.y);
        // Worked out from the stored fractions, not from the current profile, so repeated resizes
        // do not drift. The max keeps the size from going negative when opposite margins add up to
        // more than 1.
        profile.safeArea = {insets.left * width, insets.bottom * height,
                            std::max(0.0f, (1.0f - insets.left - insets.right) * width),
                            std::max(0.0f, (1.0f - insets.bottom - insets.top) * height)};
    });
    // Laid out for the new screen at once, so this frame's code already places things on it.
    for (Canvas* canvas : Canvas::RootCanvases())
        canvas->Refresh();
    return true;
}

bool WindowEvents::Deliver(std::span<const WindowEvent> events) {
    Input& input = m_engine->Service<Input>();
    for (const WindowEvent& event : events) {
        switch (event.kind) {
        case WindowEventKind::Quit:
            m_engine->PostQuit();
            m_quitPosted = true;
            break;
        case WindowEventKind::FocusGained:
            // A repeated focus event is ignored, so the engine gets one post per real change.
            if (m_focused) break;
            m_focused = true;
            Log(LogLevel::Info, "host", "window focus regained: the game goes on");
            m_engine->PostFocus(true);
            break;
        case WindowEventKind::FocusLost:
            if (!m_focused) break;
            m_focused = false;
            m_lossToDeliver = true;
            Log(LogLevel::Info, "host", "window focus lost: the game holds until it returns");
            input.InjectCancel();
            m_engine->PostFocus(false);
            break;
        // Only the left button is the touch; positions already count y from the bottom.
        case WindowEventKind::PointerDown:
            if (event.button == 0) input.InjectPointerDown(0, event.position);
            break;
        case WindowEventKind::PointerUp:
            if (event.button == 0) input.InjectPointerUp(0, event.position);
            break;
        case WindowEventKind::PointerMove:
            input.InjectPointerMove(0, event.position);
            break;
        case WindowEventKind::Back:
            input.InjectBack();
            break;
        case WindowEventKind::Resized:
            if (ApplyScreen(event.size))
                Log(LogLevel::Info, "host",
                    "window resized to " + std::to_string(event.size.x) + "x" + std::to_string(event.size.y));
            break;
        }
    }
    // Quitting always gets its frame, so the quit is delivered even while the window is away.
    const bool run = m_focused || m_lossToDeliver || m_quitPosted;
    // A loss earns one frame in which it can be delivered: a batch with FocusLost returns true, an
    // empty one after it false, until FocusGained sets m_focused again. m_quitPosted is not
    // cleared here, so after a quit the answer stays true.
    m_lossToDeliver = false;
    return run;
}

} // namespace eng
