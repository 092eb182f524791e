// The application's version text and dotted-version comparison (auth payload, install version,
// backend cache checks). Standard library only.
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

class Application {
public:
    Application() = delete;

    // EmbededVersion::Version.
    [[nodiscard]] static std::string GetApplicationVersion();
    // The first `depth` dot-separated parts (at least one), padded with ".0" up to `depth`:
    // depth 2 gives 1.3, depth 6 gives 1.3.7.1805.0.0.
    [[nodiscard]] static std::string GetApplicationVersion(int depth);

    // Whether `version` comes before `versionToCompare`, comparing parts as integers from the left over
    // the parts of `versionToCompare`. Missing parts and parts that are not integers count as 0.
    [[nodiscard]] static bool PrecedesVersion(std::string_view version, std::string_view versionToCompare);
};

} // namespace ZVCore
