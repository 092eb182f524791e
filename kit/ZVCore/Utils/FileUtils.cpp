/*
 * Reads whole text files and replaces them, reporting failure through return values. Reading tries
 * the given name, then the same name with an extension added, and decodes the bytes through Utf8.
 * Writing fills a neighbour file first and renames it over the target only when no earlier step
 * has failed, so the order of write, close and rename matters.
 */
#include "kit/ZVCore/Utils/FileUtils.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ZVCore {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadIfFile(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return Utf8::FromBytes(bytes);
}

// Falls back to a generic I/O error when errno is 0, so a failed write never comes back as
// success.
std::error_code LastError() {
    return errno != 0 ? std::error_code(errno, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

void LogFailure(const fs::path& path, const std::error_code& error) {
    eng::Log(eng::LogLevel::Error, "FileUtils", "cannot write " + path.string() + ": " + error.message());
}

} // namespace

std::optional<std::string> FileUtils::ReadTextFile(std::string_view sFileName) {
    const fs::path path{std::string(sFileName)};
    if (auto text = ReadIfFile(path)) return text;
    return ReadIfFile(fs::path(std::string(sFileName) + ".txt"));
}

std::error_code FileUtils::CreateWriteTextFile(std::string_view sFilePath, std::string_view sFileName,
                                               std::string_view sTextContents) {
    const fs::path folder{std::string(sFilePath)};
    const fs::path target = folder / fs::path(std::string(sFileName));
    std::error_code error;
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        if (error) {
            LogFailure(target, error);
            return error;
        }
    }

    fs::path temporary = target;
    temporary += ".writing";
    // Cleared first so that LastError cannot pick up a value left by an earlier call.
    errno = 0;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(sTextContents.data(), static_cast<std::streamsize>(sTextContents.size()));
        // Closed before the check, since buffered bytes may fail to reach the file only at this
        // point.
        if (out) out.close();
        if (!out) error = LastError();
    }
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        // Kept apart so the cleanup cannot overwrite the error being returned.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        LogFailure(target, error);
    }
    return error;
}

} // namespace ZVCore
