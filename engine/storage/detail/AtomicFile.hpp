// POSIX file primitives shared by Files and SecretStore: whole-file reads and crash-safe replacement.
// Needs only libc; no exceptions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng::detail {

struct ReadOptions {
    // Refuse to follow a symbolic link at the final path component.
    bool noFollow = false;
};

[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                                     ReadOptions options = {});
[[nodiscard]] std::optional<std::string> ReadFileText(const std::filesystem::path& path,
                                                      ReadOptions options = {});

struct WriteOptions {
    // Permission bits of the new file; when unset an existing file keeps its bits, a new one gets 0666
    // less the umask.
    std::optional<unsigned> mode;
};

// Writes to a fresh temporary name in the same folder, syncs it, renames it over the target and syncs
// the folder, so the target holds either its old or its new content at any instant.
[[nodiscard]] bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                                   WriteOptions options = {});

// Creates the missing folders of the path with the given permission bits (the umask still applies).
[[nodiscard]] bool CreateDirectoriesWithMode(const std::filesystem::path& path, unsigned mode);

} // namespace eng::detail
