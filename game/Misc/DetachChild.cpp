/*
 * Frees a part from its parent, holding it by a handle that may turn null.
 */
#include "game/Misc/DetachChild.hpp"

#include "engine/core/Object.hpp"
#include "game/Misc/MeshLook.hpp"

void DetachChild::SetChild(eng::Object* child) {
    m_child = child;
}

void DetachChild::OnFirstFrame() {
    if (eng::Object* child = m_child.Get()) child->DetachToRoot(true);
}

void DetachChild::OnDestroy() {
    // Once detached, the child no longer goes down with this object's hierarchy.
    if (eng::Object* child = m_child.Get()) eng::Destroy(child);
}

MeshLook* DetachChild::GetChildMeshRenderer() const {
    const eng::Object* child = m_child.Get();
    return child ? child->GetComponentInChildren<MeshLook>(true) : nullptr;
}
