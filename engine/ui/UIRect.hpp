// Anchored UI rectangle (component): anchors in the parent rectangle, pivot, anchored position and size
// delta, with the matching edge offsets, and the rectangle it gives in canvas units and screen pixels.
// Needs eng_core. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/PixelRect.hpp"

#include <glm/vec2.hpp>

namespace eng {

class Canvas;

// The rectangle's placement inside its parent's rectangle:
//  - the anchors are fractions of the parent rectangle (min = lower left, max = upper right);
//  - size = parent size * (anchorMax - anchorMin) + sizeDelta;
//  - the pivot (a fraction of this rectangle) sits at lerp(anchor box, pivot) + anchoredPosition;
//  - offsetMin / offsetMax are the lower-left / upper-right edges relative to the anchor box corners.
// The parent rectangle is the UIRect of the direct parent object; a root canvas's rectangle sits in the
// whole screen (in canvas units). Without either, the parent rectangle is an empty one at the parent's
// origin.
//
// The object's transform carries the result: its local x/y is the pivot's position relative to the
// parent's pivot, kept up to date when the parent resizes. Writing the transform's local position
// directly (tweens, followers) moves the rectangle: the anchored position follows it.
class UIRect final : public Component {
public:
    // The object's rectangle, added when it has none.
    static UIRect& Of(Object& object);

    [[nodiscard]] glm::vec2 AnchorMin() const noexcept { return m_anchorMin; }
    [[nodiscard]] glm::vec2 AnchorMax() const noexcept { return m_anchorMax; }
    [[nodiscard]] glm::vec2 Pivot() const noexcept { return m_pivot; }
    [[nodiscard]] glm::vec2 SizeDelta() const noexcept { return m_sizeDelta; }
    [[nodiscard]] glm::vec2 AnchoredPosition() const;
    [[nodiscard]] glm::vec2 OffsetMin() const;
    [[nodiscard]] glm::vec2 OffsetMax() const;

    // Anchors, pivot and size delta keep the anchored position (the rectangle moves with them).
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 pivot);
    void SetSizeDelta(glm::vec2 sizeDelta);
    void SetAnchoredPosition(glm::vec2 position);
    // Move one edge pair and keep the other: size delta and anchored position change together.
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);
    // Fills the parent rectangle (anchors 0..1, no offsets).
    void Stretch();

    // Size in this rectangle's units (canvas units unless an ancestor is scaled).
    [[nodiscard]] glm::vec2 Size() const;
    // The rectangle around its own pivot: x, y = -pivot * size.
    [[nodiscard]] PixelRect Rect() const;
    // Axis-aligned bounds on the screen, in pixels with y up (rotation widens the bounds).
    [[nodiscard]] PixelRect ScreenRect() const;
    // The same bounds in canvas units, from the canvas's lower-left corner.
    [[nodiscard]] PixelRect CanvasRect() const;
    // A screen point in this rectangle's local space (relative to its pivot).
    [[nodiscard]] glm::vec2 ScreenToLocalPoint(glm::vec2 screenPoint) const;
    [[nodiscard]] bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // The root canvas this rectangle is drawn on, or nullptr.
    [[nodiscard]] Canvas* GetCanvas() const;

    // Brings the transform in line with the layout (and adopts a local position written from outside).
    // Queries do it themselves; the canvas runs it over its tree before hit tests and drawing.
    void Sync() const;

protected:
    void OnCreate() override;

private:
    struct ParentFrame {
        glm::vec2 min{0.0f};
        glm::vec2 size{0.0f};
        const Canvas* rootCanvas = nullptr; // set when this is a root canvas's own rectangle
    };
    [[nodiscard]] ParentFrame Frame() const;
    [[nodiscard]] glm::vec2 ReferencePoint(const ParentFrame& frame) const;
    // Writes the transform from the current fields.
    void Push() const;
    void SyncChain() const;

    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_sizeDelta{100.0f};
    mutable glm::vec2 m_anchoredPosition{0.0f};
    mutable glm::vec2 m_syncedLocal{0.0f};
    mutable bool m_synced = false;
};

} // namespace eng
