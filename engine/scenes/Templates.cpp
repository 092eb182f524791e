/*
 * Keeps builders in one sorted map for the whole process and hands them out as Template values
 * carrying path and builder. Lookups match the path exactly; only LoadAll treats paths as folders.
 * The Instantiate calls go through Lookup, which logs a miss, while Get stays silent and leaves
 * reporting to its caller.
 */
#include "engine/scenes/Templates.hpp"

#include "engine/core/Log.hpp"

#include <map>

namespace eng {
namespace {

// A function-local static is built on first use, so registrations made during static
// initialisation find a ready map.
std::map<std::string, Template::Builder, std::less<>>& Registry() {
    static std::map<std::string, Template::Builder, std::less<>> registry;
    return registry;
}

std::string_view TrimSlashes(std::string_view path) {
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::optional<Template> Lookup(std::string_view path) {
    const auto& registry = Registry();
    const auto it = registry.find(path);
    if (it == registry.end()) {
        Log(LogLevel::Error, "templates", "no template at " + std::string(path));
        return std::nullopt;
    }
    return Template(it->first, it->second);
}

} // namespace

void Templates::Register(std::string path, Template::Builder builder) {
    // An empty builder would send Template::Build back to this registry for the same path, so it
    // is kept out.
    if (!builder || path.empty()) {
        Log(LogLevel::Warning, "templates", "template " + path + " registered without a path or builder");
        return;
    }
    Registry()[std::move(path)] = std::move(builder);
}

bool Templates::Exists(std::string_view path) {
    return Registry().find(path) != Registry().end();
}

std::optional<Template> Templates::Get(std::string_view path) {
    const auto& registry = Registry();
    const auto it = registry.find(path);
    if (it == registry.end()) return std::nullopt;
    return Template(it->first, it->second);
}

std::vector<Template> Templates::LoadAll(std::string_view folder) {
    folder = TrimSlashes(folder);
    std::vector<Template> found;
    for (const auto& [path, builder] : Registry()) {
        const std::string_view candidate = path;
        // The slash test keeps whole folder names: Prefabs/Popups takes in
        // Prefabs/Popups/PopUpSettings but not Prefabs/PopupsOld/Menu. An empty folder, or one of
        // slashes only, takes in everything.
        const bool inside =
            folder.empty() || (candidate.size() > folder.size() && candidate.starts_with(folder) &&
                               candidate[folder.size()] == '/');
        if (inside) found.emplace_back(path, builder);
    }
    return found;
}

Object* Templates::Instantiate(std::string_view path, Object* parent, bool keepWorld) {
    const std::optional<Template> found = Lookup(path);
    return found ? found->Instantiate(parent, keepWorld) : nullptr;
}

Object* Templates::Instantiate(std::string_view path, Object* parent, const glm::vec3& position,
                               const glm::quat& rotation) {
    const std::optional<Template> found = Lookup(path);
    return found ? found->Instantiate(parent, position, rotation) : nullptr;
}

void Templates::Reset() {
    Registry().clear();
}

} // namespace eng
