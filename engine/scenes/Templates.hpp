// The registry of object templates by resource path ("Prefabs/Popups/PopUpSettings"). Templates are
// code: each path maps to a builder. Static state, main thread only; Reset() between tests. Needs eng_core.
#pragma once

#include "engine/scenes/Template.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Templates {
public:
    Templates() = delete;

    // Registering a path again replaces its builder.
    static void Register(std::string path, Template::Builder builder);
    [[nodiscard]] static bool Exists(std::string_view path);
    // The template registered at `path`, with its builder.
    [[nodiscard]] static std::optional<Template> Get(std::string_view path);
    // The templates under a folder (its subfolders included), sorted by path.
    [[nodiscard]] static std::vector<Template> LoadAll(std::string_view folder);

    // As Template::Instantiate; null (logged) when nothing is registered at `path`.
    static Object* Instantiate(std::string_view path, Object* parent = nullptr, bool keepWorld = false);
    static Object* Instantiate(std::string_view path, Object* parent, const glm::vec3& position,
                               const glm::quat& rotation);

    // Forgets every registration.
    static void Reset();
};

} // namespace eng
