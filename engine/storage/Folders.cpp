/*
 * Works out the data and cache folders from overrides, environment variables and the user's home,
 * and tries to create the chosen folder before returning its path. Both getters go through
 * Resolve, which starts afresh on each call, so a changed override or variable takes effect at the
 * next call. The overrides are shared state under one mutex.
 */
#include "engine/storage/Folders.hpp"

#include "engine/storage/detail/AtomicFile.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Private to the user: both folders may hold credentials or personal data.
constexpr unsigned FOLDER_MODE = 0700;

std::mutex s_mutex;
std::string s_dataDir;
std::string s_cacheDir;

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

fs::path MakeAbsolute(const std::string& dir) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(dir), ec);
    // When no absolute path can be made, the path is used as given. Otherwise ".." is folded as
    // text, without following links: "/a/b/../c" gives "/a/c".
    return ec ? fs::path(dir) : absolute.lexically_normal();
}

fs::path HomeDir() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return fs::path(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return fs::path(entry->pw_dir);
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

// Base folder per the XDG rules: the variable when set to an absolute path, else the home fallback.
fs::path XdgBase(const char* variable, const char* homeRelative) {
    const std::string value = EnvOrEmpty(variable);
    if (!value.empty() && fs::path(value).is_absolute()) return fs::path(value);
    return HomeDir() / homeRelative;
}

std::string Resolve(bool cache) {
    std::string dataDir;
    std::string cacheDir;
    {
        // Copied out under the lock, so that the file system work below runs without holding it.
        std::lock_guard lock(s_mutex);
        dataDir = s_dataDir;
        cacheDir = s_cacheDir;
    }
    if (dataDir.empty()) dataDir = EnvOrEmpty(Folders::DATA_DIR_ENV);

    fs::path folder;
    if (cache && !cacheDir.empty()) {
        folder = MakeAbsolute(cacheDir);
    } else if (!dataDir.empty()) {
        folder = MakeAbsolute(dataDir);
        // A data folder carries the cache along: with "/d" for data and no cache override, the
        // cache goes to CACHE_SUBFOLDER under "/d".
        if (cache) folder /= Folders::CACHE_SUBFOLDER;
    } else if (cache) {
        folder = XdgBase("XDG_CACHE_HOME", ".cache") / Folders::APP_FOLDER;
    } else {
        folder = XdgBase("XDG_DATA_HOME", ".local/share") / Folders::APP_FOLDER;
    }
    (void)detail::CreateDirectoriesWithMode(folder, FOLDER_MODE);
    // The path is returned even when the folder could not be created, so a caller notices only on
    // using it.
    return folder.string();
}

} // namespace

void Folders::SetDataDir(std::string dir) {
    std::lock_guard lock(s_mutex);
    s_dataDir = std::move(dir);
}

void Folders::SetCacheDir(std::string dir) {
    std::lock_guard lock(s_mutex);
    s_cacheDir = std::move(dir);
}

std::string Folders::PersistentDataPath() {
    return Resolve(false);
}

std::string Folders::TemporaryCachePath() {
    return Resolve(true);
}

void Folders::Reset() {
    std::lock_guard lock(s_mutex);
    s_dataDir.clear();
    s_cacheDir.clear();
}

} // namespace eng
