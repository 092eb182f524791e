// Where the app keeps its files: a persistent-data folder and a temporary-cache folder.
// Chosen from an explicit setting, else DRAVOLK_DATA_DIR, else the XDG base folders; created on demand.
#pragma once

#include <string>

namespace eng {

class Folders {
public:
    Folders() = delete;

    static constexpr const char* DATA_DIR_ENV = "DRAVOLK_DATA_DIR";
    static constexpr const char* APP_FOLDER = "dravolk";
    static constexpr const char* CACHE_SUBFOLDER = "cache";

    // The app's --data-dir. With a data root set (here or in the environment) the cache lives in its
    // "cache" subfolder unless a cache folder is set too. An empty string clears the setting.
    static void SetDataDir(std::string dir);
    static void SetCacheDir(std::string dir);

    // Absolute paths; the folder is created (mode 0700) if missing. Creation failures surface when the
    // folder is used.
    [[nodiscard]] static std::string PersistentDataPath();
    [[nodiscard]] static std::string TemporaryCachePath();

    // Forgets the explicit settings (between tests).
    static void Reset();
};

} // namespace eng
