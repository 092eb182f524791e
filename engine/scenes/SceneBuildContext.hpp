// What a scene builder gets while its scene is built: the scene's name and mode, and roots made in it.
// Objects made with Object::Create during the build land in this scene too. Needs eng_core.
#pragma once

#include "engine/scenes/SceneLoadMode.hpp"

#include <string>
#include <utility>

namespace eng {

class Engine;
class Object;

class SceneBuildContext {
public:
    SceneBuildContext(const SceneBuildContext&) = delete;
    SceneBuildContext& operator=(const SceneBuildContext&) = delete;

    [[nodiscard]] const std::string& SceneName() const noexcept { return m_sceneName; }
    [[nodiscard]] SceneLoadMode Mode() const noexcept { return m_mode; }
    // A new root object in the scene being built.
    Object& CreateRoot(std::string name);

private:
    friend class SceneManager;
    SceneBuildContext(Engine& engine, std::string sceneName, std::string sceneKey, SceneLoadMode mode)
        : m_engine(&engine), m_sceneName(std::move(sceneName)), m_sceneKey(std::move(sceneKey)),
          m_mode(mode) {}

    Engine* m_engine;
    std::string m_sceneName;
    std::string m_sceneKey;
    SceneLoadMode m_mode;
};

} // namespace eng
