// Text and byte resources: files under the assets folder, found by path without extension
// ("Configs/Localisation/Localisation_en" finds "Localisation_en.json" or ".txt"), plus in-memory
// overrides for tests. A path can never reach outside the assets folder. Thread-safe. Needs the
// standard library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Resources {
public:
    Resources() = delete;

    // The assets folder: the one set here, else the DRAVOLK_ASSETS_DIR environment variable, else the
    // build's assets folder. An empty path goes back to the default.
    static void SetAssetsRoot(std::string path);
    [[nodiscard]] static std::string AssetsRoot();

    // The exact name is tried first, then a file with the same name plus one extension (the first in
    // name order when there are several). Overrides win over files. Rejected (none, logged): empty or
    // absolute paths, "..", backslashes, and anything that resolves outside the assets folder.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);
    // As LoadBytes; a leading UTF-8 byte-order mark is dropped.
    [[nodiscard]] static std::optional<std::string> LoadText(std::string_view path);
    [[nodiscard]] static bool Exists(std::string_view path);
    // The file a path resolves to (none for overrides and misses), for readers that need a file path.
    [[nodiscard]] static std::optional<std::string> ResolveFile(std::string_view path);

    // Served in place of a file at `path` (with or without extension, as for files).
    static void SetOverride(std::string path, std::vector<std::uint8_t> bytes);
    static void SetOverride(std::string path, std::string_view text);
    // Drops the overrides and the root set here.
    static void Reset();
};

} // namespace eng
