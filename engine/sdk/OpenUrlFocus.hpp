// What opening a URL does to the app when scripted: the browser takes over, so the app loses focus (and
// is paused), then comes back after a while. Watches eng::OpenUrl's log; off by default. Needs eng_device,
// eng_core and the SDK pump.
#pragma once

namespace eng::sdk {

struct UrlFocusScript {
    // From the frame that sees the URL opened to the focus loss.
    double leaveAfterSeconds = 0.0;
    // Time away before focus comes back; NEVER: the player never returns.
    double awaySeconds = 1.0;
    // Also post pause(true) after the focus loss and pause(false) before the regain.
    bool pause = true;
};

class OpenUrlFocus {
public:
    // Every URL opened from now on leaves and returns as scripted.
    static void Script(UrlFocusScript script = {});
    static void Clear();
    // Focus losses so far.
    [[nodiscard]] static int Departures();
    static void Reset();
};

} // namespace eng::sdk
