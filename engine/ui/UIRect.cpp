/*
 * Turns anchors, pivot, size delta and anchored position into a transform position, and back when
 * the transform was moved directly. Setters first call Sync, which takes in such a move or
 * rewrites the transform, then change their field and call Push. Size comes from the parent's
 * size, recursively, and needs no sync; screen queries sync the whole parent chain before they
 * read world matrices. A root canvas's rectangle does not write its own transform but hands the
 * position to the canvas.
 */
#include "engine/ui/UIRect.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <vector>

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace eng {

// Adds the rectangle when the object has none, so a call can change the object.
UIRect& UIRect::Of(Object& object) {
    if (UIRect* rect = object.GetComponent<UIRect>()) return *rect;
    return object.AddComponent<UIRect>();
}

void UIRect::OnCreate() {
    if (Owner().GetComponents<UIRect>().size() > 1)
        Log(LogLevel::Warning, "ui", "object '" + Owner().Name() + "' has two UIRects; use UIRect::Of");
}

UIRect::ParentFrame UIRect::Frame() const {
    ParentFrame frame;
    if (const Canvas* canvas = Owner().GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
        frame.size = canvas->Size();
        frame.rootCanvas = canvas;
        return frame;
    }
    if (const Object* parent = Owner().Parent()) {
        if (const UIRect* parentRect = parent->GetComponent<UIRect>()) {
            frame.size = parentRect->Size();
            // The parent's local origin is its pivot, so this is its lower-left corner: a 200 by
            // 100 parent with a centred pivot gives (-100, -50).
            frame.min = -parentRect->m_pivot * frame.size;
        }
    }
    return frame;
}

// The point an anchored position is measured from: the pivot's place between the two anchors. In a
// frame 200 wide starting at -100, anchors 0 and 1 with pivot 0.5 give 0.
glm::vec2 UIRect::ReferencePoint(const ParentFrame& frame) const {
    return frame.min + frame.size * (m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot);
}

void UIRect::Sync() const {
    const ParentFrame frame = Frame();
    const glm::vec2 reference = ReferencePoint(frame);
    if (frame.rootCanvas) {
        frame.rootCanvas->PlaceRoot(reference + m_anchoredPosition);
        m_synced = true;
        return;
    }
    const glm::vec3 local = Owner().GetTransform().LocalPosition();
    // Before the first sync there is no position to compare with, so the rectangle's own values
    // win and are pushed.
    if (m_synced && glm::vec2(local) != m_syncedLocal) {
        // Someone moved the transform: the rectangle goes with it.
        m_anchoredPosition = glm::vec2(local) - reference;
        m_syncedLocal = glm::vec2(local);
        return;
    }
    // The parent's size or pivot may have changed since the last push, which moves the reference
    // point.
    Push();
}

void UIRect::Push() const {
    const ParentFrame frame = Frame();
    const glm::vec2 want = ReferencePoint(frame) + m_anchoredPosition;
    m_synced = true;
    if (frame.rootCanvas) {
        frame.rootCanvas->PlaceRoot(want);
        return;
    }
    Transform& transform = Owner().GetTransform();
    const glm::vec3 local = transform.LocalPosition();
    // Written only when it differs, and z is left as it was.
    if (glm::vec2(local) != want) transform.SetLocalPosition({want, local.z});
    // Remembered so that the next Sync can tell an outside move from this one.
    m_syncedLocal = want;
}

void UIRect::SyncChain() const {
    std::vector<const UIRect*> chain;
    for (const Object* object = &Owner(); object; object = object->Parent()) {
        // The owner's entry is this rectangle itself, even if the object holds a second one.
        if (const UIRect* rect = object == &Owner() ? this : object->GetComponent<UIRect>())
            chain.push_back(rect);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Sync();
}

glm::vec2 UIRect::AnchoredPosition() const {
    Sync();
    return m_anchoredPosition;
}

glm::vec2 UIRect::OffsetMin() const {
    return AnchoredPosition() - m_sizeDelta * m_pivot;
}

glm::vec2 UIRect::OffsetMax() const {
    return AnchoredPosition() + m_sizeDelta * (glm::vec2{1.0f} - m_pivot);
}

void UIRect::SetAnchorMin(glm::vec2 anchor) {
    // Without this, Push would overwrite a move made on the transform since the last sync. The
    // setters below do the same.
    Sync();
    m_anchorMin = anchor;
    // The anchored position is kept, so the rectangle shifts along with its reference point.
    Push();
}

void UIRect::SetAnchorMax(glm::vec2 anchor) {
    Sync();
    m_anchorMax = anchor;
    Push();
}

void UIRect::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Sync();
    m_anchorMin = min;
    m_anchorMax = max;
    Push();
}

void UIRect::SetPivot(glm::vec2 pivot) {
    Sync();
    m_pivot = pivot;
    Push();
}

void UIRect::SetSizeDelta(glm::vec2 sizeDelta) {
    Sync();
    m_sizeDelta = sizeDelta;
    Push();
}

void UIRect::SetAnchoredPosition(glm::vec2 position) {
    Sync();
    m_anchoredPosition = position;
    Push();
}

void UIRect::SetOffsetMin(glm::vec2 offset) {
    Sync();
    // Moves the lower-left corner and keeps the upper-right one. With size delta 100, pivot 0.5
    // and position 0, an offset of -30 shifts by 20: the delta becomes 80 and the position 10, so
    // the far edge stays at 50.
    const glm::vec2 shift = offset - (m_anchoredPosition - m_sizeDelta * m_pivot);
    m_sizeDelta -= shift;
    m_anchoredPosition += shift * (glm::vec2{1.0f} - m_pivot);
    Push();
}

void UIRect::SetOffsetMax(glm::vec2 offset) {
    Sync();
    // The mirror case: from the same start, an offset of 70 gives delta 120 and position 10, and
    // the near edge stays at -50.
    const glm::vec2 shift = offset - (m_anchoredPosition + m_sizeDelta * (glm::vec2{1.0f} - m_pivot));
    m_sizeDelta += shift;
    m_anchoredPosition += shift * m_pivot;
    Push();
}

void UIRect::Stretch() {
    Sync();
    m_anchorMin = glm::vec2{0.0f};
    m_anchorMax = glm::vec2{1.0f};
    m_sizeDelta = glm::vec2{0.0f};
    m_anchoredPosition = glm::vec2{0.0f};
    Push();
}

glm::vec2 UIRect::Size() const {
    // In a parent 200 wide, anchors 0.25 and 0.75 with delta 10 give 110; equal anchors leave the
    // delta alone.
    return Frame().size * (m_anchorMax - m_anchorMin) + m_sizeDelta;
}

PixelRect UIRect::Rect() const {
    const glm::vec2 size = Size();
    return {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

PixelRect UIRect::ScreenRect() const {
    SyncChain();
    const PixelRect local = Rect();
    const glm::mat4 toWorld = Owner().GetTransform().LocalToWorld();
    glm::vec2 low{0.0f};
    glm::vec2 high{0.0f};
    const glm::vec2 corners[] = {
        {local.x, local.y}, {local.Right(), local.y}, {local.x, local.Top()}, {local.Right(), local.Top()}};
    // The result is the upright box around the four transformed corners, so a rotated rectangle
    // gets a box larger than itself.
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 world = glm::vec2(toWorld * glm::vec4(corners[i], 0.0f, 1.0f));
        low = i == 0 ? world : glm::min(low, world);
        high = i == 0 ? world : glm::max(high, world);
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

PixelRect UIRect::CanvasRect() const {
    const PixelRect screen = ScreenRect();
    const Canvas* canvas = GetCanvas();
    // Falls back to 1 to avoid dividing by zero. At scale 1.5, 300 screen pixels are 200 canvas
    // units.
    const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
    return {screen.x / scale, screen.y / scale, screen.width / scale, screen.height / scale};
}

glm::vec2 UIRect::ScreenToLocalPoint(glm::vec2 screenPoint) const {
    SyncChain();
    return glm::vec2(Owner().GetTransform().WorldToLocal() * glm::vec4(screenPoint, 0.0f, 1.0f));
}

bool UIRect::ContainsScreenPoint(glm::vec2 screenPoint) const {
    // Tested in local space so rotated and scaled rectangles hit where they are drawn; one scaled to
    // nothing covers nothing. Half-open like PixelRect, so neighbours never share a point.
    const PixelRect screen = ScreenRect();
    // Written as a negation so that NaN sizes are rejected too.
    if (!(screen.width > 0.0f && screen.height > 0.0f)) return false;
    const PixelRect local = Rect();
    const glm::vec2 point = ScreenToLocalPoint(screenPoint);
    return point.x >= local.x && point.x < local.Right() && point.y >= local.y && point.y < local.Top();
}

Canvas* UIRect::GetCanvas() const {
    Canvas* canvas = Owner().GetComponentInParent<Canvas>(true);
    // Goes on from the canvas found to its root, whose scale CanvasRect uses.
    return canvas ? canvas->RootCanvas() : nullptr;
}

} // namespace eng
