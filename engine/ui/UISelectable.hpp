// Base of UI controls (component): interactable flag (with the UIGroups above it), pressed state, the tint
// it gives its target graphic (normal, pressed, disabled) and selection on press. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/ui/PointerReceivers.hpp"

namespace eng {

class UIGraphic;

class UISelectable : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    [[nodiscard]] bool Interactable() const noexcept { return m_interactable; }
    void SetInteractable(bool interactable);
    // Its own flag, its groups' flags, and active and enabled.
    [[nodiscard]] bool IsInteractable() const;
    // Held down by a pointer that pressed it.
    [[nodiscard]] bool IsPressed() const noexcept { return m_pressed; }

    // The graphic it tints; by default the first graphic on its object when it is created.
    [[nodiscard]] UIGraphic* TargetGraphic() const noexcept;
    void SetTargetGraphic(UIGraphic* graphic);

    Colour normalTint{1.0f};
    Colour pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Colour disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    // The tint for the current state.
    [[nodiscard]] Colour CurrentTint() const;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

protected:
    // Overrides must call these.
    void OnCreate() override;
    void OnDisable() override;

private:
    Handle<UIGraphic> m_target;
    bool m_interactable = true;
    bool m_pressed = false;
};

} // namespace eng
