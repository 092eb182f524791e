/*
 * Applies layer, destroy and deactivate operations to scene objects through their child lists.
 * Setting a layer recurses through the filtered list of direct children, while destroying and
 * deactivating walk a copied list backwards and go one level deep.
 */
#include "kit/ZVCore/Utils/TransformExtensions.hpp"

#include "engine/core/Layers.hpp"

namespace ZVCore {

void TransformExtensions::SetLayer(eng::Object& go, std::string_view layerName, bool includeInactive,
                                   bool withChildren) {
    const int layer = eng::Layers::NameToLayer(layerName);
    if (layer < 0) return;
    SetLayer(go, layer, includeInactive, withChildren);
}

void TransformExtensions::SetLayer(eng::Object& go, int layerNumber, bool includeInactive,
                                   bool withChildren) {
    go.SetLayer(layerNumber);
    if (!withChildren) return;
    // The filter applies to children only, so the starting object gets the layer even when
    // inactive. Each call lists its own children, and recursion ends at objects whose list is
    // empty.
    for (eng::Object* child : GetFirstLevelChildren(go, includeInactive))
        SetLayer(*child, layerNumber, includeInactive, true);
}

void TransformExtensions::DestroyAllChildren(eng::Object& transform) {
    // Iterating over a copy keeps the iterators valid even if the object's own child list changes
    // during the loop.
    const std::vector<eng::Object*> children(transform.Children().begin(), transform.Children().end());
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        eng::Destroy(*it);
}

void TransformExtensions::DisableAllChildren(eng::Object& transform) {
    const std::vector<eng::Object*> children(transform.Children().begin(), transform.Children().end());
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->SetActive(false);
}

std::vector<eng::Object*> TransformExtensions::GetFirstLevelChildren(const eng::Object& parent,
                                                                     bool includeInactive) {
    std::vector<eng::Object*> out;
    for (eng::Object* child : parent.Children()) {
        if (includeInactive || child->ActiveSelf()) out.push_back(child);
    }
    return out;
}

} // namespace ZVCore
