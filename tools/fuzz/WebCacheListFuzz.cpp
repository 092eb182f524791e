// The web resources' cached-list file on arbitrary bytes, loaded as at start-up: nothing may crash, every
// listed resource's file stays inside the resource folder, and a list that loads writes a file that
// loads back to the same list.
#include "engine/core/Log.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <stdlib.h>

namespace {

// Stores the input as the cached-list file in a scratch data folder, loads it with one manager,
// checks the paths that manager gives, saves the list and compares it with what a second manager
// loads. The folder is made once per process and shared by all inputs, so each run overwrites the
// list file before loading. An empty list passes without the save and reload.
bool SameList(const std::map<std::string, ZVCore::CacheData>& a,
              const std::map<std::string, ZVCore::CacheData>& b) {
    if (a.size() != b.size()) return false;
    // Maps iterate in key order, so after the size check both iterators stay in step and end
    // together; a differing key shows up as a mismatch at the same position.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || left->second.url != right->second.url ||
            left->second.timeStamp != right->second.timeStamp || left->second.format != right->second.format)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZVCore::WebResourcesManager;
    static const bool ready = [] {
        (void)eng::SetLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        // mkdtemp replaces the trailing XXXXXX in place, so the string must be writable;
        // afterwards it holds the created folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-web-cache-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        eng::Folders::SetDataDir(pattern);
        return true;
    }();
    (void)ready;
    const std::string listPath = WebResourcesManager::CACHED_DATA_LIST_PATH();
    std::filesystem::create_directories(std::filesystem::path(listPath).parent_path());
    if (!eng::Files::WriteText(listPath, std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();

    WebResourcesManager loaded;
    loaded.Initialise();
    const std::filesystem::path folder = std::filesystem::path(WebResourcesManager::CACHED_RESOURCES_PATH());
    for (const auto& [url, entry] : loaded.CachedResources()) {
        const std::optional<std::string> path = loaded.GetResourcePath(url);
        // Requires the folder to be the direct parent, so subfolders fail too: with folder /d/web,
        // /d/web/a passes but /d/web/s/a aborts.
        if (path && std::filesystem::path(*path).parent_path() != folder) std::abort();
    }
    if (loaded.CachedResources().empty()) return 0;
    if (!loaded.SaveListToDisk()) std::abort();
    WebResourcesManager reloaded;
    reloaded.Initialise();
    if (!SameList(loaded.CachedResources(), reloaded.CachedResources())) std::abort();
    return 0;
}
