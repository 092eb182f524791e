// An object template ("prefab"): a named builder that makes a fresh object tree and returns its root.
// Components hold one as an editor-set field and instantiate it; Templates keeps the registered ones by
// resource path. Main thread only. Needs eng_core and GLM.
#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <utility>

namespace eng {

class Object;

class Template {
public:
    // Makes the tree in the current engine (roots land in the default scene) and returns its root.
    using Builder = std::function<Object&()>;

    Template() = default;
    Template(std::string name, Builder builder) : m_name(std::move(name)), m_builder(std::move(builder)) {}
    // Looked up in Templates by path each time it is instantiated (it may be registered later).
    [[nodiscard]] static Template FromPath(std::string path) { return Template(std::move(path), nullptr); }

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    // Holds a builder or a path (an unset editor field reads false).
    [[nodiscard]] bool IsSet() const noexcept { return m_builder || !m_name.empty(); }
    explicit operator bool() const noexcept { return IsSet(); }

    // Builds a fresh tree inside a CreationBatch; its creation callbacks run once it is in place, so they
    // see the parent and pose. With a parent, keepWorld places the template's root pose in world space,
    // otherwise it stays the local pose under the parent. Null (logged) when there is nothing to build or
    // the root was destroyed by its own creation callbacks.
    Object* Instantiate(Object* parent = nullptr, bool keepWorld = false) const;
    // At a world position and rotation, then under `parent` (may be null).
    Object* Instantiate(Object* parent, const glm::vec3& position, const glm::quat& rotation) const;

    bool operator==(const Template& other) const noexcept { return m_name == other.m_name; }

private:
    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };
    Object* Build(Object* parent, bool keepWorld, const Pose* pose) const;

    std::string m_name;
    Builder m_builder;
};

} // namespace eng
