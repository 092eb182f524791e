/*
 * Finds and reads asset files by relative path, letting in-memory overrides take the place of
 * files on disk. The load calls and Exists check the path's form, then the overrides under the
 * mutex, then the disk through Resolve; ResolveFile skips the overrides. Resolve accepts a name
 * without its extension and refuses a file whose real location is outside the root. The root comes
 * from SetAssetsRoot, else an environment variable, else the compiled default.
 */
#include "engine/scenes/Resources.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace eng {
namespace {

namespace fs = std::filesystem;

#ifndef DRAVOLK_ASSETS_DIR
#define DRAVOLK_ASSETS_DIR "assets"
#endif

struct State {
    std::mutex mutex;
    std::string root;
    // std::less<> allows lookups by string_view without building a string.
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> overrides;
};

State& GetState() {
    static State state;
    return state;
}

// Relative, forward slashes, no "..": the only shape that cannot name a place outside the root.
bool IsSafe(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        // Whole segments are compared: "a/../b" is refused at its second segment, while "a..b"
        // passes.
        if (path.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return true;
}

bool CheckedPath(std::string_view path) {
    if (IsSafe(path)) return true;
    Log(LogLevel::Warning, "resources", "rejected resource path \"" + std::string(path) + "\"");
    return false;
}

// The name without its last extension ("a.b.json" -> "a.b"); empty when there is no extension.
std::string_view Stem(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A leading dot alone does not start an extension, so ".config" has no stem and is found only
    // by its full name.
    if (dot == std::string_view::npos || dot == 0) return {};
    return fileName.substr(0, dot);
}

// The result points into the map, so callers must hold the mutex until they have copied the bytes.
const std::vector<std::uint8_t>* FindOverride(const State& state, std::string_view path) {
    const auto exact = state.overrides.find(path);
    if (exact != state.overrides.end()) return &exact->second;
    // Without an exact key, keys are tried minus their extension in sorted order: "ui/menu" finds
    // "ui/menu.json" before "ui/menu.txt".
    for (const auto& [key, bytes] : state.overrides) {
        const std::size_t slash = key.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::string_view stem = Stem(std::string_view(key).substr(nameStart));
        // For key "ui/menu.json" nameStart is 3 and stem is "menu", so a matching path has 3 + 4 =
        // 7 characters. The size test must precede path.substr(nameStart), which throws when the
        // path is shorter than nameStart.
        if (!stem.empty() && key.compare(0, nameStart, path.substr(0, nameStart)) == 0 &&
            path.size() == nameStart + stem.size() && path.substr(nameStart) == stem) {
            return &bytes;
        }
    }
    return nullptr;
}

bool IsRegularFile(const fs::path& path) {
    // With the error_code overload a missing or unreadable path gives false instead of an
    // exception.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Inside the root once symbolic links are followed.
bool IsUnder(const fs::path& root, const fs::path& file) {
    std::error_code error;
    const fs::path realRoot = fs::canonical(root, error);
    if (error) return false;
    const fs::path realFile = fs::canonical(file, error);
    if (error) return false;
    // Compared by path component, not by character, so with root /data/assets the file
    // /data/assets2/a.png does not match.
    const auto [rootEnd, fileAt] =
        std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
    return rootEnd == realRoot.end() && fileAt != realFile.end();
}

std::optional<fs::path> Resolve(const std::string& root, std::string_view path) {
    const fs::path base(root);
    const fs::path exact = base / fs::path(path);
    std::optional<fs::path> found;
    if (IsRegularFile(exact)) {
        found = exact;
    } else {
        const std::size_t slash = path.rfind('/');
        const fs::path folder =
            slash == std::string_view::npos ? base : base / fs::path(path.substr(0, slash));
        const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (name.empty()) return std::nullopt;
        std::error_code error;
        std::vector<fs::path> candidates;
        // A missing or unreadable folder sets error, which ends the loop with the candidates found
        // so far, if any.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string fileName = it->path().filename().string();
            if (Stem(fileName) == name && IsRegularFile(it->path())) candidates.push_back(it->path());
        }
        // Directory order is unspecified, so the smallest path is taken to make the choice
        // repeatable: "logo.jpg" wins over "logo.png".
        if (!candidates.empty()) found = *std::min_element(candidates.begin(), candidates.end());
    }
    if (!found) return std::nullopt;
    if (!IsUnder(base, *found)) {
        Log(LogLevel::Warning, "resources",
            "resource " + std::string(path) + " resolves outside the assets folder");
        return std::nullopt;
    }
    return found;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
    if (stream.bad()) return std::nullopt;
    return bytes;
}

} // namespace

void Resources::SetAssetsRoot(std::string path) {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.root = std::move(path);
}

std::string Resources::AssetsRoot() {
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        if (!state.root.empty()) return state.root;
    }
    // An empty variable counts as unset and falls through to the compiled default.
    if (const char* fromEnvironment = std::getenv("DRAVOLK_ASSETS_DIR");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return DRAVOLK_ASSETS_DIR;
}

std::optional<std::string> Resources::ResolveFile(std::string_view path) {
    if (!CheckedPath(path)) return std::nullopt;
    const std::optional<fs::path> file = Resolve(AssetsRoot(), path);
    if (!file) return std::nullopt;
    return file->string();
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
    if (!CheckedPath(path)) return std::nullopt;
    {
        // The block releases the lock before AssetsRoot below takes the same non-recursive mutex;
        // still holding it there could deadlock.
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        if (const auto* bytes = FindOverride(state, path)) return *bytes;
    }
    const std::optional<fs::path> file = Resolve(AssetsRoot(), path);
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    std::optional<std::vector<std::uint8_t>> bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    std::size_t start = 0;
    // Skips a UTF-8 byte order mark: the bytes EF BB BF 41 come back as "A".
    if (bytes->size() >= 3 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF) start = 3;
    return std::string(bytes->begin() + static_cast<std::ptrdiff_t>(start), bytes->end());
}

bool Resources::Exists(std::string_view path) {
    if (!CheckedPath(path)) return false;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        if (FindOverride(state, path)) return true;
    }
    return Resolve(AssetsRoot(), path).has_value();
}

void Resources::SetOverride(std::string path, std::vector<std::uint8_t> bytes) {
    if (!CheckedPath(path)) return;
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overrides[std::move(path)] = std::move(bytes);
}

void Resources::SetOverride(std::string path, std::string_view text) {
    SetOverride(std::move(path), std::vector<std::uint8_t>(text.begin(), text.end()));
}

void Resources::Reset() {
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.overrides.clear();
    // An empty root makes AssetsRoot fall back to the environment variable or the default.
    state.root.clear();
}

} // namespace eng
