/*
 * Makes a scene builder's root objects under the key of the scene being built.
 */
#include "engine/scenes/SceneBuildContext.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

namespace eng {

Object& SceneBuildContext::CreateRoot(std::string name) {
    return m_engine->CreateObjectInScene(std::move(name), m_sceneKey);
}

} // namespace eng
