// Walks a canvas's tree in draw order with the UIGroup settings in force at each object (internal to
// eng_ui).
#pragma once

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIGroup.hpp"

namespace eng::detail {

struct UIGroupState {
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
};

[[nodiscard]] inline UIGroupState ApplyGroups(const Object& object, UIGroupState state) {
    for (const UIGroup* group : object.GetComponents<UIGroup>()) {
        if (!group->Enabled()) continue;
        if (group->IgnoreParentGroups()) state = {};
        state.alpha *= group->Alpha();
        state.blocksRaycasts = state.blocksRaycasts && group->BlocksRaycasts();
        state.interactable = state.interactable && group->Interactable();
    }
    return state;
}

// Parent before children, siblings in order; inactive objects and disabled nested canvases are skipped
// with their subtrees. Children are visited by index so a visit may add components safely.
template <class Visit> void WalkUI(Object& object, UIGroupState state, Visit& visit) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && !canvas->Enabled()) return;
    state = ApplyGroups(object, state);
    visit(object, state);
    for (int i = 0; i < object.ChildCount(); ++i) {
        if (Object* child = object.GetChild(i)) WalkUI(*child, state, visit);
    }
}

} // namespace eng::detail
