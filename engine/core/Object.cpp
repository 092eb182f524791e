/*
 * Handles tree navigation and per-object state for scene objects, and hands creation, reparenting,
 * activity changes and component registration to the engine. Create needs a current engine and
 * aborts without one, while Find and Roots come back empty. Parent and child links are raw
 * pointers; a root has no parent, so its siblings are the engine's root list. Scene and layer
 * changes are written through the subtree by recursion, but persistence is kept on the root and
 * looked up from there.
 */
#include "engine/core/Object.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace eng {
namespace {

// Aborts after logging because Create returns a reference and has no empty result to give back.
Engine& RequireEngine() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log(LogLevel::Error, "engine", "scene objects need a live Engine");
        std::abort();
    }
    return *engine;
}

} // namespace

// The transform stores just the address of the unfinished object here, and deleted copying keeps
// that address valid.
Object::Object(Engine& engine, std::string name)
    : m_engine(&engine), m_name(std::move(name)), m_transform(*this) {}

Object::~Object() = default;

Object& Object::Create(std::string name, Object* parent) {
    return RequireEngine().CreateObject(std::move(name), parent);
}

Object* Object::Find(std::string_view name) {
    Engine* engine = Engine::Current();
    return engine ? engine->FindObject(name, false) : nullptr;
}

std::span<Object* const> Object::Roots() {
    Engine* engine = Engine::Current();
    return engine ? engine->Roots() : std::span<Object* const>{};
}

Object& Object::Root() noexcept {
    Object* object = this;
    while (object->m_parent)
        object = object->m_parent;
    return *object;
}

bool Object::IsChildOf(const Object& ancestor) const noexcept {
    for (const Object* object = this; object; object = object->m_parent) {
        if (object == &ancestor) return true;
    }
    return false;
}

Object* Object::GetChild(int index) const noexcept {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

// Takes one name per pass: "Panel/Title" looks for "Panel" here, then "Title" in the first child
// that matched. Empty parts are skipped, so "Panel//Title" works too, and a path without names
// gives nullptr.
Object* Object::FindChild(std::string_view path) const {
    const Object* current = this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // npos + 1 would wrap to 0 and leave the last name in the path, to be searched again one
        // level down.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Object* next = nullptr;
        for (const Object* child : current->m_children) {
            if (child->m_name == part) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return current == this ? nullptr : const_cast<Object*>(current);
}

int Object::SiblingIndex() const noexcept {
    if (m_destroyed) return -1;
    const std::vector<Object*>& siblings = m_parent ? m_parent->m_children : m_engine->m_roots;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void Object::SetSiblingIndex(int index) {
    const int current = SiblingIndex();
    if (current < 0) return;
    std::vector<Object*>& siblings = m_engine->SiblingsOf(*this);
    const int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    if (index == current) return;
    // The index counts positions after the removal: moving A to 2 in A B C D gives B C D, then B C
    // A D.
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
    if (m_parent) m_engine->NotifyHierarchyChanged(*m_parent, false);
}

void Object::SetAsLastSibling() {
    SetSiblingIndex(std::numeric_limits<int>::max());
}

bool Object::SetParent(Object* parent, bool keepWorldPosition) {
    return m_engine->Reparent(*this, parent, keepWorldPosition);
}

void Object::SetActive(bool active) {
    if (m_destroyed || m_activeSelf == active) return;
    // RefreshActivity gets only the object, so the new flag must be stored first.
    m_activeSelf = active;
    m_engine->RefreshActivity(*this);
}

void Object::SetLayer(int layer) noexcept {
    if (layer >= 0 && layer < 32) m_layer = layer;
}

void Object::SetLayerRecursively(int layer) noexcept {
    SetLayer(layer);
    for (Object* child : m_children)
        child->SetLayerRecursively(layer);
}

bool Object::IsPersistent() const noexcept {
    const Object* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_persistent;
}

void Object::SetPersistent(bool persistent) noexcept {
    Root().m_persistent = persistent;
}

void Object::SetScene(const std::string& scene) {
    m_scene = scene;
    for (Object* child : m_children)
        child->SetScene(scene);
}

Component& Object::AttachComponent(std::unique_ptr<Component> component) {
    Component& attached = *component;
    m_engine->RegisterComponent(*this, std::move(component));
    return attached;
}

std::vector<Component*> Object::Components() const {
    std::vector<Component*> out;
    out.reserve(m_components.size());
    // A destroyed component can stay in the list until it is released, so it is filtered out here.
    for (const auto& component : m_components) {
        if (!component->m_destroyed) out.push_back(component.get());
    }
    return out;
}

} // namespace eng
