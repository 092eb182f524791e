/*
 * Turns a template into a live object tree. Both Instantiate forms end in Build, which either runs
 * the held builder or looks the name up in Templates and lets that template build. Pose and parent
 * are applied inside the creation batch, before creation callbacks run.
 */
#include "engine/scenes/Template.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"

#include <exception>

namespace eng {

Object* Template::Instantiate(Object* parent, bool keepWorld) const {
    return Build(parent, keepWorld, nullptr);
}

Object* Template::Instantiate(Object* parent, const glm::vec3& position, const glm::quat& rotation) const {
    const Pose pose{position, rotation};
    return Build(parent, true, &pose);
}

Object* Template::Build(Object* parent, bool keepWorld, const Pose* pose) const {
    if (!m_builder) {
        if (m_name.empty()) {
            Log(LogLevel::Error, "templates", "instantiate of an unset template");
            return nullptr;
        }
        const std::optional<Template> registered = Templates::Get(m_name);
        if (!registered) {
            Log(LogLevel::Error, "templates", "no template at " + m_name);
            return nullptr;
        }
        // Templates::Register refuses empty builders, so this goes one level deep at most.
        return registered->Build(parent, keepWorld, pose);
    }
    if (!Engine::Current()) {
        Log(LogLevel::Error, "templates", "instantiate of " + m_name + " needs a live Engine");
        return nullptr;
    }
    // A handle, not a pointer: creation callbacks run when the batch closes and may destroy the
    // root, and Get() then gives null.
    Handle<Object> root;
    {
        CreationBatch batch;
        try {
            root = &m_builder();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, "templates", "builder of " + m_name + " threw: " + error.what());
            return nullptr;
        } catch (...) {
            Log(LogLevel::Error, "templates", "builder of " + m_name + " threw");
            return nullptr;
        }
        if (Object* object = root.Get()) {
            // The pose goes on before the parent, and keepWorld is true whenever a pose is given,
            // so the world placement survives SetParent.
            if (pose) object->GetTransform().SetPositionAndRotation(pose->position, pose->rotation);
            if (parent && !object->SetParent(parent, keepWorld)) {
                Log(LogLevel::Warning, "templates",
                    m_name + " could not go under its parent; left at the root");
            }
        }
    }
    return root.Get();
}

} // namespace eng
