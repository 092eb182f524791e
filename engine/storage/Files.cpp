/*
 * Wraps whole-file and folder operations so that a failure comes back as false or an empty
 * optional. Empty paths are refused before the file system is touched, except in PathJoin, which
 * only builds a string. Reads, writes and folder creation go to the detail helpers; the rest use
 * std::filesystem with an error_code, or stat.
 */
#include "engine/storage/Files.hpp"

#include "engine/storage/detail/AtomicFile.hpp"

#include <filesystem>
#include <sys/stat.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

fs::path ToPath(std::string_view path) {
    return fs::path(std::string(path));
}

} // namespace

bool Files::Exists(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(ToPath(path), ec);
}

bool Files::IsDirectory(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(ToPath(path), ec);
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(std::string_view path) {
    if (path.empty()) return std::nullopt;
    return detail::ReadFileBytes(ToPath(path));
}

std::optional<std::string> Files::ReadText(std::string_view path) {
    if (path.empty()) return std::nullopt;
    return detail::ReadFileText(ToPath(path));
}

bool Files::WriteBytes(std::string_view path, std::span<const std::uint8_t> data) {
    if (path.empty()) return false;
    return detail::WriteFileAtomic(ToPath(path), data);
}

bool Files::WriteText(std::string_view path, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The span covers exactly text.size() bytes, so embedded nulls are passed on and no terminator
    // is added.
    return WriteBytes(path, std::span<const std::uint8_t>(bytes, text.size()));
}

bool Files::Delete(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove(ToPath(path), ec);
    // remove returns false without an error for a missing path, so the result rests on ec and not
    // on the return value.
    return !ec;
}

bool Files::Rename(std::string_view from, std::string_view to) {
    if (from.empty() || to.empty()) return false;
    std::error_code ec;
    fs::rename(ToPath(from), ToPath(to), ec);
    return !ec;
}

bool Files::CreateDirectories(std::string_view path) {
    if (path.empty()) return false;
    return detail::CreateDirectoriesWithMode(ToPath(path), 0777);
}

std::optional<std::int64_t> Files::LastWriteTimeUtc(std::string_view path) {
    if (path.empty()) return std::nullopt;
    struct stat info {};
    if (::stat(ToPath(path).c_str(), &info) != 0) return std::nullopt;
    // Whole milliseconds, with the remainder cut off: 2 s and 345,678,901 ns give 2345.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

std::string Files::PathJoin(std::string_view first, std::string_view second) {
    if (first.empty()) return std::string(second);
    if (second.empty()) return std::string(first);
    // "a" and "b" give "a/b", as do "a/" and "b"; "a" and "/b" give "/b".
    return (ToPath(first) / ToPath(second)).string();
}

} // namespace eng
