// How a host's run ended. Needs nothing.
#pragma once

#include <string>

namespace eng {

struct HostRunResult {
    int frames = 0;    // frames run
    bool quit = false; // stopped because the game asked to quit
    bool screenshotSaved = false;
    std::string error; // empty when all went as asked
};

} // namespace eng
