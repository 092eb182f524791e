// Component: behaviour attached to a scene object, driven by the Engine through virtual callbacks.
// Keep Handle<T> (never raw pointers) to components across frames.
#pragma once

#include "engine/core/Handle.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Object;
class Transform;
class Engine;
class CreationBatch;
class Routine;
class RoutineHandle;
namespace detail {
class RoutineScheduler;
}

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // The object this component is attached to (valid from OnCreate until it is released; never in
    // the constructor).
    [[nodiscard]] Object& Owner() const noexcept { return *m_owner; }
    [[nodiscard]] Transform& GetTransform() const noexcept;
    [[nodiscard]] const std::string& Name() const noexcept;

    // Disabled components get no first-frame, update, late-update or fixed-step callbacks.
    [[nodiscard]] bool Enabled() const noexcept { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in hierarchy, created and not destroyed.
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept { return m_enableDelivered && !m_destroyed; }
    [[nodiscard]] bool IsDestroyed() const noexcept { return m_destroyed; }

    [[nodiscard]] detail::SlotId HandleId() const noexcept { return m_slot; }

    // Shortcuts to the owner's lookups.
    template <class T> [[nodiscard]] T* GetComponent() const;
    template <class T> [[nodiscard]] std::vector<T*> GetComponents() const;
    template <class T> [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T, class... Args> T& AddComponent(Args&&... args);

    // Timed routines owned by this component (defined in eng_routines; include
    // "engine/routines/Routine.hpp"). Starting runs the routine up to its first wait. They stop when
    // the component is destroyed or its object leaves the active hierarchy. Starting on a component
    // that is destroyed or inactive logs a warning and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

protected:
    // Creation: synchronously inside AddComponent / instantiate / scene build, once the object is active
    // in hierarchy (a component added to an inactive object is created on first activation).
    virtual void OnCreate() {}
    // Each time it becomes active and enabled, and the reverse (also before OnDestroy).
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before its first update and after the code that created it returned: at the start of the
    // update phase, or right after the frame's scene loads.
    virtual void OnFirstFrame() {}
    // The base versions mark the component as not needing the call, so empty defaults cost nothing.
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void OnFixedStep();
    // In the destruction phase of the frame it was destroyed in (only if it was created).
    virtual void OnDestroy() {}
    // Platform callbacks: delivered to created components of objects active in hierarchy, enabled or not.
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}
    // Its object's parent or children changed (reparenting, a child added, removed or reordered).
    virtual void OnHierarchyChanged() {}
    // A bridge message addressed to its object's name.
    virtual void OnMessage(std::string_view /*method*/, std::string_view /*argument*/) {}

private:
    friend class Engine;
    friend class Object;
    friend class CreationBatch;
    friend class detail::RoutineScheduler;

    Object* m_owner = nullptr;
    detail::SlotId m_slot;
    bool m_enabled = true;
    bool m_created = false;
    bool m_enableDelivered = false;
    bool m_firstFrameDone = false;
    bool m_firstFramePending = false;
    bool m_destroyed = false;
    bool m_inBatch = false;
    bool m_inRunLists = false;
    bool m_noUpdate = false;
    bool m_noLateUpdate = false;
    bool m_noFixedStep = false;
    bool m_hasRoutines = false;
};

} // namespace eng

// Object completes the template members above.
#include "engine/core/Object.hpp"
