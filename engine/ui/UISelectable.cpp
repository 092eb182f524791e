/*
 * Turns pointer presses into a pressed flag, the shared selection and a tint, with IsInteractable
 * gating all but the release. A press counts only while the control can be used; a release always
 * clears the flag. The control and its graphic point at each other, so changing the target updates
 * both ends.
 */
#include "engine/ui/UISelectable.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIGraphic.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UISelection.hpp"

namespace eng {

void UISelectable::OnCreate() {
    UIRect::Of(Owner());
    if (!m_target) SetTargetGraphic(Owner().GetComponent<UIGraphic>());
}

void UISelectable::OnDisable() {
    m_pressed = false;
}

void UISelectable::SetInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable) m_pressed = false;
}

bool UISelectable::IsInteractable() const {
    return m_interactable && IsActiveAndEnabled() && UIGroup::AllowsInteraction(Owner());
}

UIGraphic* UISelectable::TargetGraphic() const noexcept {
    return m_target.Get();
}

void UISelectable::SetTargetGraphic(UIGraphic* graphic) {
    // The old graphic is released only if it still names this control; another control may have
    // claimed it since.
    if (UIGraphic* previous = m_target.Get();
        previous && previous->m_tintSource == Handle<UISelectable>(this))
        previous->m_tintSource.Reset();
    m_target = graphic;
    if (graphic) graphic->m_tintSource = this;
}

Colour UISelectable::CurrentTint() const {
    // Tested before the pressed flag, so a control whose group is switched off mid-press shows the
    // disabled tint.
    if (!IsInteractable()) return disabledTint;
    return m_pressed ? pressedTint : normalTint;
}

void UISelectable::OnPointerDown(const PointerEvent& /*event*/) {
    if (!IsInteractable()) return;
    m_pressed = true;
    UISelection::Get().SetSelected(&Owner());
}

void UISelectable::OnPointerUp(const PointerEvent& /*event*/) {
    m_pressed = false;
}

} // namespace eng
