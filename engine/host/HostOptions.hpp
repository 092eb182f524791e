// What the app's command line says about how to run: headless or in a window, on the real clock or as
// fast as possible, how many frames, a screenshot, the random seed, the data folder, a device profile
// file, verbose logging. Needs eng_core,
// eng_device and eng_storage (ApplyHostOptions).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct HostOptions {
    bool headless = false;
    // Headless on a virtual clock, as fast as the machine allows (the device epoch follows it); otherwise
    // frames are paced in real time with the device epoch on the real clock.
    bool fast = false;
    int frames = 0; // 0: until the game quits
    std::string screenshotPath;
    std::optional<std::uint32_t> seed;
    std::string dataDir;
    std::string deviceFile;
    bool verbose = false;
};

struct HostArgsResult {
    std::optional<HostOptions> options; // none on a bad command line or --help
    bool help = false;
    std::string error; // the problem followed by the usage text
};

// Flags: --headless, --fast, --frames N, --data-dir DIR, --device FILE, --screenshot FILE, --seed N,
// --verbose,
// --help; a value may also follow '=' (--frames=10). Unknown flags, stray words, missing or bad values
// are errors.
[[nodiscard]] HostArgsResult ParseHostArgs(int argc, const char* const* argv);
[[nodiscard]] std::string HostUsage(std::string_view program);

// Applies the process-wide parts: verbose logging, the data folder, the device profile file and the
// seed (a seed from the clock when none is given, logged so a run can be repeated). Returns the
// problems found (empty when none); the run goes on with what could be applied.
[[nodiscard]] std::string ApplyHostOptions(const HostOptions& options);

} // namespace eng
