// Base of everything a canvas draws (component): colour with alpha, whether it takes touches, and the
// painting hook. Derive from it for new kinds of graphics. Needs eng_core and eng_render (types only).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/render/PixelRect.hpp"

namespace eng {

class UIPaintContext;
class UIRect;
class UISelectable;

class UIGraphic : public Component {
public:
    [[nodiscard]] const Colour& GetColour() const noexcept { return m_colour; }
    void SetColour(const Colour& colour) noexcept { m_colour = colour; }
    void SetAlpha(float alpha) noexcept { m_colour.a = alpha; }
    // Raycast targets take pointer presses (and hide what is below them from the pointer).
    [[nodiscard]] bool RaycastTarget() const noexcept { return m_raycastTarget; }
    void SetRaycastTarget(bool target) noexcept { m_raycastTarget = target; }

    // The object's rectangle (added when missing).
    [[nodiscard]] UIRect& Rect() const;
    // Colour times the tint of the control that uses it as its target (a pressed button darkens it).
    [[nodiscard]] Colour TintedColour() const;

protected:
    // Overrides must call this one: it gives the object its rectangle.
    void OnCreate() override;
    // Draws into screenRect (pixels, y up); `multiply` carries the tint and the groups' alpha.
    virtual void Paint(UIPaintContext& context, const PixelRect& screenRect,
                       const Colour& multiply) const = 0;

private:
    friend class UIPainter;
    friend class UISelectable;

    Colour m_colour{1.0f};
    bool m_raycastTarget = true;
    Handle<UISelectable> m_tintSource;
};

// Draws nothing but takes touches: an invisible press area over part of the screen.
class UIHitArea : public UIGraphic {
protected:
    void Paint(UIPaintContext& /*context*/, const PixelRect& /*screenRect*/,
               const Colour& /*multiply*/) const override {}
};

} // namespace eng
