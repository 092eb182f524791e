// Settings for a whole UI subtree (component): alpha multiplied into everything drawn below it, whether its
// graphics take touches, and whether its controls are interactable. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace eng {

class UIGroup final : public Component {
public:
    // Clamped to 0..1.
    [[nodiscard]] float Alpha() const noexcept { return m_alpha; }
    void SetAlpha(float alpha) noexcept;
    // False: no graphic in the subtree takes touches (they fall through to what is below).
    [[nodiscard]] bool BlocksRaycasts() const noexcept { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) noexcept { m_blocksRaycasts = blocks; }
    // False: buttons and other controls in the subtree do not react.
    [[nodiscard]] bool Interactable() const noexcept { return m_interactable; }
    void SetInteractable(bool interactable) noexcept { m_interactable = interactable; }
    // True: groups above this one do not apply to its subtree.
    [[nodiscard]] bool IgnoreParentGroups() const noexcept { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool ignore) noexcept { m_ignoreParentGroups = ignore; }

    // Whether the enabled groups on `object` and above let its controls be interactable.
    [[nodiscard]] static bool AllowsInteraction(const Object& object);

private:
    float m_alpha = 1.0f;
    bool m_blocksRaycasts = true;
    bool m_interactable = true;
    bool m_ignoreParentGroups = false;
};

} // namespace eng
