/*
 * Turns the command line into HostOptions and applies the process-wide ones. ParseHostArgs walks
 * the words once, left to right, and stops at the first problem or help request; the result holds
 * options only when the whole line was accepted. The parser prints nothing itself but returns its
 * text, ending in the usage, to the caller. ApplyHostOptions then handles logging, data folder,
 * device profile and seed in that order, collecting problems instead of stopping at them.
 */
#include "engine/host/HostOptions.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/storage/Folders.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace eng {
namespace {

// Accepts text only if the number uses it up entirely: "12x" leaves ptr short of end, " 12" and
// "+12" do not parse, and a value too big for Number gives an error code. For an unsigned Number,
// "-1" is refused rather than wrapped.
template <class Number> std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

HostArgsResult Failure(std::string_view program, const std::string& problem) {
    HostArgsResult result;
    result.error = problem + "\n" + HostUsage(program);
    return result;
}

} // namespace

std::string HostUsage(std::string_view program) {
    std::string usage = "usage: ";
    usage += program.empty() ? "dravolk" : program;
    usage += " [options]\n"
             "  --headless         run without a window, frames paced in real time\n"
             "  --fast             run headless on a virtual clock, as fast as possible\n"
             "  --frames N         stop after N frames (default: when the game quits)\n"
             "  --screenshot FILE  save the last frame as a PNG\n"
             "  --seed N           seed for the random generator\n"
             "  --data-dir DIR     folder for saved data and caches\n"
             "  --device FILE      device profile (JSON) to pretend to be\n"
             "  --verbose          log everything\n"
             "  --help             show this text\n";
    return usage;
}

HostArgsResult ParseHostArgs(int argc, const char* const* argv) {
    const std::string_view program = argc > 0 && argv[0] ? argv[0] : "";
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so "--data-dir=a=b" gives "--data-dir" and "a=b". Words
        // without a leading "--" are left whole.
        if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            inlineValue = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        const bool valued = arg == "--frames" || arg == "--seed" || arg == "--data-dir" ||
                            arg == "--device" || arg == "--screenshot";
        if (!valued) {
            if (inlineValue) return Failure(program, std::string(arg) + " takes no value");
            if (arg == "--headless") {
                options.headless = true;
            } else if (arg == "--fast") {
                options.headless = true;
                options.fast = true;
            } else if (arg == "--verbose") {
                options.verbose = true;
            } else if (arg == "--help" || arg == "-h") {
                // Help wins over whatever follows it, but a bad word before it has already
                // returned an error.
                HostArgsResult result;
                result.help = true;
                result.error = HostUsage(program);
                return result;
            } else {
                return Failure(program, "unknown option '" + std::string(arg) + "'");
            }
            continue;
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < argc && argv[i + 1]) {
            // Moves i onto the value so the loop does not read it again as an option.
            value = argv[++i];
        } else {
            return Failure(program, std::string(arg) + " needs a value");
        }
        // Catches "--seed=" as well as an empty next word.
        if (value.empty()) return Failure(program, std::string(arg) + " needs a value");
        if (arg == "--frames") {
            const auto frames = ParseNumber<int>(value);
            if (!frames || *frames < 0)
                return Failure(program,
                               "--frames needs a whole number >= 0, not '" + std::string(value) + "'");
            options.frames = *frames;
        } else if (arg == "--seed") {
            const auto seed = ParseNumber<std::uint32_t>(value);
            if (!seed)
                return Failure(program, "--seed needs a whole number from 0 to 4294967295, not '" +
                                            std::string(value) + "'");
            options.seed = *seed;
        } else if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--device") {
            options.deviceFile = value;
        } else {
            options.screenshotPath = value;
        }
    }
    HostArgsResult result;
    result.options = std::move(options);
    return result;
}

std::string ApplyHostOptions(const HostOptions& options) {
    std::string problems;
    // Done first so that messages logged by the later steps already meet this level and sink.
    if (options.verbose) {
        SetMinLogLevel(LogLevel::Debug);
        SetLogSink([](LogLevel level, std::string_view category, std::string_view message) {
            // A string_view need not end in a zero byte, so each length is passed along with its
            // text.
            std::fprintf(stderr, "[%.*s] %.*s: %.*s\n", static_cast<int>(LogLevelName(level).size()),
                         LogLevelName(level).data(), static_cast<int>(category.size()), category.data(),
                         static_cast<int>(message.size()), message.data());
        });
    }
    if (!options.dataDir.empty()) Folders::SetDataDir(options.dataDir);
    if (!options.deviceFile.empty()) {
        const ProfileLoadResult loaded = Device::LoadProfileFile(options.deviceFile);
        if (!loaded.ok) problems += "device profile " + options.deviceFile + ": " + loaded.error + "\n";
    }
    std::uint32_t seed = 0;
    if (options.seed) {
        seed = *options.seed;
    } else {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                           std::chrono::system_clock::now().time_since_epoch().count();
        // Folds the upper half into the lower so that both affect the 32 bits kept: ticks of
        // 0x500000003 give 3 ^ 5 = 6.
        seed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
    }
    // Seeds above 2147483647 become negative here, 4294967295 turning into -1, yet different seeds
    // stay different. The log shows the unsigned value, which is the form --seed accepts.
    Random::Seed(static_cast<int>(seed));
    Log(LogLevel::Info, "host", "random seed " + std::to_string(seed));
    if (!problems.empty()) Log(LogLevel::Error, "host", problems);
    return problems;
}

} // namespace eng
