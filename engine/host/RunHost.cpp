/*
 * Takes the program from command line to exit code. RunHostMain answers help and bad arguments
 * itself; otherwise RunHost applies the options, tries a window unless told not to, and falls back
 * to a headless host. Either host goes through RunOn, which boots the game before the first frame.
 */
#include "engine/host/RunHost.hpp"

#include "engine/core/Log.hpp"
#include "engine/host/HeadlessHost.hpp"
#include "engine/host/WindowHost.hpp"

#include <cstdio>
#include <string>

namespace eng {
namespace {

// Works with a host that has GetEngine and Run. An empty boot is skipped, since calling it would
// throw. The exit code depends on the error text alone, so an early quit is not a failure in
// itself.
template <class Host> int RunOn(Host& host, const HostBoot& boot) {
    if (boot) boot(host.GetEngine());
    const HostRunResult result = host.Run();
    Log(LogLevel::Info, "host",
        std::to_string(result.frames) + " frames" + (result.quit ? ", quit by the game" : ""));
    return result.error.empty() ? HOST_EXIT_OK : HOST_EXIT_FAILED;
}

} // namespace

int RunHost(const HostOptions& options, const HostBoot& boot) {
    (void)ApplyHostOptions(options); // problems are logged; the run goes on with the rest
    if (!options.headless && !options.fast) {
        WindowHost::OpenResult opened = WindowHost::Open(options);
        if (opened.host) return RunOn(*opened.host, boot);
        Log(LogLevel::Warning, "host",
            "no display or GL context (" + opened.error + "); running headless " +
                (options.frames > 0 ? "for " + std::to_string(options.frames) + " frames"
                                    : std::string("until the game quits (--frames N stops sooner)")));
    }
    HeadlessHost host(options);
    return RunOn(host, boot);
}

int RunHostMain(int argc, const char* const* argv, const HostBoot& boot) {
    const HostArgsResult parsed = ParseHostArgs(argc, argv);
    // Comes before the options check: a help result has no options either and would otherwise exit
    // as a usage error.
    if (parsed.help) {
        std::fputs(parsed.error.c_str(), stdout);
        return HOST_EXIT_OK;
    }
    if (!parsed.options) {
        std::fputs(parsed.error.c_str(), stderr);
        return HOST_EXIT_USAGE;
    }
    return RunHost(*parsed.options, boot);
}

} // namespace eng
