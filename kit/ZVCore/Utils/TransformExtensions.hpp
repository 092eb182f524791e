// Scene-object helpers the kit and the game share: layers down a hierarchy, clearing and listing the
// direct children, and the nearest component of a type on an object or its ancestors. Main thread only.
#pragma once

#include "engine/core/Object.hpp"

#include <string_view>
#include <vector>

namespace ZVCore {

class TransformExtensions {
public:
    // Resolves the layer name to its number first; an unknown name sets nothing.
    static void SetLayer(eng::Object& go, std::string_view layerName, bool includeInactive,
                         bool withChildren);
    // Sets the object's layer, and with `withChildren` the layer of every object below it (inactive ones
    // only with `includeInactive`; an inactive object's subtree is skipped with it).
    static void SetLayer(eng::Object& go, int layerNumber, bool includeInactive, bool withChildren);
    // Destroys (deferred) every direct child, from the last to the first.
    static void DestroyAllChildren(eng::Object& transform);
    // Deactivates every direct child, from the last to the first.
    static void DisableAllChildren(eng::Object& transform);
    // The direct children in hierarchy order; inactive ones only with `includeInactive`.
    [[nodiscard]] static std::vector<eng::Object*> GetFirstLevelChildren(const eng::Object& parent,
                                                                         bool includeInactive);
};

class SceneObjectExtensions {
public:
    // The T on the object itself, else the nearest T on its ancestors, else null (inactive ones included).
    template <class T> [[nodiscard]] static T* GetComponentInSelfOrFirstParent(const eng::Object& go) {
        for (const eng::Object* object = &go; object; object = object->Parent()) {
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
};

} // namespace ZVCore
