// File helpers over UTF-8 path strings: whole-file reads, crash-safe writes, folders and times.
// Needs only the standard library and POSIX; nothing here throws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
public:
    Files() = delete;

    // True when anything (file, folder, ...) exists at the path.
    [[nodiscard]] static bool Exists(std::string_view path);
    [[nodiscard]] static bool IsDirectory(std::string_view path);

    // The whole content of a regular file; none when missing or unreadable.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view path);
    [[nodiscard]] static std::optional<std::string> ReadText(std::string_view path);

    // Replace the file's content atomically: a reader or a crash sees the old content or the new one,
    // never a mix. The folder must exist. An existing file keeps its permission bits.
    [[nodiscard]] static bool WriteBytes(std::string_view path, std::span<const std::uint8_t> data);
    [[nodiscard]] static bool WriteText(std::string_view path, std::string_view text);

    // Removes a file or an empty folder. A path that does not exist counts as deleted.
    static bool Delete(std::string_view path);
    // Moves a file or folder, replacing an existing target file.
    [[nodiscard]] static bool Rename(std::string_view from, std::string_view to);
    // Creates the folder and any missing parents; true when it exists afterwards.
    [[nodiscard]] static bool CreateDirectories(std::string_view path);

    // Last modification time in UTC milliseconds since the Unix epoch.
    [[nodiscard]] static std::optional<std::int64_t> LastWriteTimeUtc(std::string_view path);

    // Joins with one separator; an absolute second part replaces the first.
    [[nodiscard]] static std::string PathJoin(std::string_view first, std::string_view second);
};

} // namespace eng
