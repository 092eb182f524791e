// The app's entry: parse the command line, apply the options, pick the window or the headless host
// (falling back to headless, with a message, when there is no display or GL context), boot the game on
// the engine and run it. Needs eng_host's hosts.
#pragma once

#include "engine/host/HostOptions.hpp"

#include <functional>

namespace eng {

class Engine;

// Builds the game on a fresh engine (register scenes, load the first one) before the first frame.
using HostBoot = std::function<void(Engine&)>;

// Exit codes: 0 ran as asked, 1 something asked for failed (a screenshot), 2 bad command line.
inline constexpr int HOST_EXIT_OK = 0;
inline constexpr int HOST_EXIT_FAILED = 1;
inline constexpr int HOST_EXIT_USAGE = 2;

int RunHost(const HostOptions& options, const HostBoot& boot);
// ParseHostArgs, then RunHost; usage goes to stdout for --help and to stderr with an error.
int RunHostMain(int argc, const char* const* argv, const HostBoot& boot);

} // namespace eng
