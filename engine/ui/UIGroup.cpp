/*
 * Keeps a group's alpha in range and decides interactability by walking from an object up through
 * its parents.
 */
#include "engine/ui/UIGroup.hpp"

#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void UIGroup::SetAlpha(float alpha) noexcept {
    m_alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
}

bool UIGroup::AllowsInteraction(const Object& object) {
    for (const Object* at = &object; at; at = at->Parent()) {
        for (const UIGroup* group : at->GetComponents<UIGroup>()) {
            if (!group->Enabled()) continue;
            // Tested before the ignore flag, so a group's own refusal still counts when it ignores
            // its parents.
            if (!group->m_interactable) return false;
            if (group->m_ignoreParentGroups) return true;
        }
    }
    return true;
}

} // namespace eng
