// Scene object: a named node of the scene tree with a transform, activity, layer, tag, scene name,
// persistence flag and components. Objects live in the current Engine; keep Handle<Object> across frames.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Transform.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace eng {

class Engine;

class Object final {
public:
    // An active object in the current engine: under `parent` (local layout at the parent's origin,
    // parent's scene) or, without one, a root in the engine's default scene. Created under a destroyed
    // parent, it is destroyed with it.
    static Object& Create(std::string name, Object* parent = nullptr);
    // First object active in hierarchy with this name, depth-first in root order; nullptr if none.
    [[nodiscard]] static Object* Find(std::string_view name);
    // First component of type T in the loaded scenes, depth-first in root order.
    template <class T> [[nodiscard]] static T* FindFirstOfType(bool includeInactive = false);
    template <class T> [[nodiscard]] static std::vector<T*> FindAllOfType(bool includeInactive = false);
    // Root objects of the current engine in sibling order.
    [[nodiscard]] static std::span<Object* const> Roots();

    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] Transform& GetTransform() noexcept { return m_transform; }
    [[nodiscard]] const Transform& GetTransform() const noexcept { return m_transform; }
    [[nodiscard]] detail::SlotId HandleId() const noexcept { return m_slot; }
    // Destroy() was called on it or an ancestor (it is no longer reachable by handles or lookups).
    [[nodiscard]] bool IsDestroyed() const noexcept { return m_destroyed; }

    // Hierarchy. A destroyed object is detached from its parent at once.
    [[nodiscard]] Object* Parent() const noexcept { return m_parent; }
    [[nodiscard]] Object& Root() noexcept;
    // Moves under `parent` (nullptr: to the root list) as its last child. keepWorldPosition keeps the
    // world pose, otherwise the local values are kept. Refuses (false) a destroyed parent, itself or
    // one of its descendants. The subtree takes the new parent's scene.
    bool SetParent(Object* parent, bool keepWorldPosition = true);
    void DetachToRoot(bool keepWorldPosition = true) { SetParent(nullptr, keepWorldPosition); }
    // True for itself and for any descendant of `ancestor`.
    [[nodiscard]] bool IsChildOf(const Object& ancestor) const noexcept;
    // Direct children in sibling order (the UI draw order). Copy before destroying or reparenting
    // while iterating.
    [[nodiscard]] std::span<Object* const> Children() const noexcept { return m_children; }
    [[nodiscard]] int ChildCount() const noexcept { return static_cast<int>(m_children.size()); }
    [[nodiscard]] Object* GetChild(int index) const noexcept;
    // Direct child by name, or a path of names separated by '/' ("Panel/Title").
    [[nodiscard]] Object* FindChild(std::string_view path) const;
    // Index among its siblings (among the roots for a root object).
    [[nodiscard]] int SiblingIndex() const noexcept;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Activity. Deactivating calls OnDisable and stops routines in the subtree; activating calls
    // OnCreate (first time), OnEnable, and queues OnFirstFrame for components that never had it.
    [[nodiscard]] bool ActiveSelf() const noexcept { return m_activeSelf; }
    [[nodiscard]] bool ActiveInHierarchy() const noexcept { return m_activeInHierarchy; }
    void SetActive(bool active);

    [[nodiscard]] int Layer() const noexcept { return m_layer; }
    void SetLayer(int layer) noexcept;
    void SetLayerRecursively(int layer) noexcept;
    [[nodiscard]] const std::string& Tag() const noexcept { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const noexcept { return m_tag == tag; }

    // Persistent roots (and their subtrees) survive single scene loads. Set on a child, it marks the root.
    [[nodiscard]] bool IsPersistent() const noexcept;
    void SetPersistent(bool persistent) noexcept;
    // Name of the scene the object belongs to; set on an object, it applies to its subtree.
    [[nodiscard]] const std::string& Scene() const noexcept { return m_scene; }
    void SetScene(const std::string& scene);

    // Components. The new component gets OnCreate/OnEnable before AddComponent returns when the object
    // is active in hierarchy (deferred to the end of an open CreationBatch). On a destroyed object it is
    // destroyed at once and gets no callbacks.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    // Lookups skip destroyed components; T may also be an interface a component implements.
    // "InParent"/"InChildren" include the object itself and skip objects inactive in hierarchy unless
    // includeInactive.
    template <class T> [[nodiscard]] T* GetComponent() const;
    template <class T> [[nodiscard]] std::vector<T*> GetComponents() const;
    template <class T> [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> [[nodiscard]] bool HasComponent() const { return GetComponent<T>() != nullptr; }
    // Live components in the order they were added.
    [[nodiscard]] std::vector<Component*> Components() const;

private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    Object(Engine& engine, std::string name);
    Component& AttachComponent(std::unique_ptr<Component> component);
    template <class T> static T* MatchComponent(Component* component) noexcept;
    template <class T> T* FindInChildren(bool includeInactive) const;
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    Engine* m_engine;
    std::string m_name;
    std::string m_tag = "Untagged";
    std::string m_scene;
    Transform m_transform;
    Object* m_parent = nullptr;
    std::vector<Object*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    detail::SlotId m_slot;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_persistent = false;
    bool m_destroyed = false;
};

// Destruction is requested at once and carried out in the frame's destruction phase: handles read empty
// immediately, no further callbacks arrive, lookups skip it; OnDisable/OnDestroy and the release of
// memory follow in phase 9 (children with it). Safe on nullptr, twice, and from the target's own
// callbacks. With a delay (scaled seconds) the target lives on until the first destruction phase at or
// after the due time.
void Destroy(Object* object);
void Destroy(Object* object, float delaySeconds);
void Destroy(Component* component);
void Destroy(Component* component, float delaySeconds);
// Destroys and releases at once (callbacks included). Never call it on an object or component whose own
// callback is running further up the stack.
void DestroyImmediate(Object* object);
void DestroyImmediate(Component* component);

// ---- template definitions ----

template <class T> T* Object::MatchComponent(Component* component) noexcept {
    if (component->m_destroyed) return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return component;
    } else if constexpr (std::is_final_v<T>) {
        return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

template <class T, class... Args> T& Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    AttachComponent(std::move(owned));
    return component;
}

template <class T> T* Object::GetComponent() const {
    for (const auto& component : m_components) {
        if (T* match = MatchComponent<T>(component.get())) return match;
    }
    return nullptr;
}

template <class T> std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& component : m_components) {
        if (T* match = MatchComponent<T>(component.get())) out.push_back(match);
    }
    return out;
}

template <class T> T* Object::GetComponentInParent(bool includeInactive) const {
    for (const Object* object = this; object; object = object->m_parent) {
        if (!includeInactive && !object->m_activeInHierarchy) continue;
        if (T* match = object->GetComponent<T>()) return match;
    }
    return nullptr;
}

template <class T> T* Object::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* match = GetComponent<T>()) return match;
    for (const Object* child : m_children) {
        if (T* match = child->FindInChildren<T>(includeInactive)) return match;
    }
    return nullptr;
}

template <class T> void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& component : m_components) {
        if (T* match = MatchComponent<T>(component.get())) out.push_back(match);
    }
    for (const Object* child : m_children)
        child->CollectInChildren<T>(out, includeInactive);
}

template <class T> T* Object::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T> std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
}

template <class T> T* Object::FindFirstOfType(bool includeInactive) {
    for (const Object* root : Roots()) {
        if (T* match = root->FindInChildren<T>(includeInactive)) return match;
    }
    return nullptr;
}

template <class T> std::vector<T*> Object::FindAllOfType(bool includeInactive) {
    std::vector<T*> out;
    for (const Object* root : Roots())
        root->CollectInChildren<T>(out, includeInactive);
    return out;
}

template <class T> T* Component::GetComponent() const {
    return m_owner->GetComponent<T>();
}
template <class T> std::vector<T*> Component::GetComponents() const {
    return m_owner->GetComponents<T>();
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return m_owner->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_owner->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_owner->GetComponentsInChildren<T>(includeInactive);
}
template <class T, class... Args> T& Component::AddComponent(Args&&... args) {
    return m_owner->AddComponent<T>(std::forward<Args>(args)...);
}

} // namespace eng
