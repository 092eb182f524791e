/*
 * Maps canvas units to screen pixels and keeps root canvases fitted to the screen. Refresh on a
 * root reads the device profile, computes the scale, sizes the rectangle, then walks the subtree
 * so that nested canvases copy the root's numbers and rectangles and columns follow. The setters
 * only recompute the scale from the last known screen; rectangles catch up at the next Refresh.
 * Enabled canvases are listed in an engine service, from which RootCanvases builds the draw order.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIColumnLayout.hpp"
#include "engine/ui/UIPainter.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/detail/UITree.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace detail {

// Enabled canvases in the order they were enabled (the tie-break of equal sorting orders).
class CanvasList final : public EngineService {
public:
    explicit CanvasList(Engine& /*engine*/) {}
    std::vector<Handle<Canvas>> canvases;
};

} // namespace detail

void Canvas::SetReferenceResolution(glm::vec2 resolution) {
    // Each axis is checked alone, and NaN fails the test too. The reference thus stays above zero,
    // which ComputeScale needs to divide by it.
    if (resolution.x > 0.0f) m_reference.x = resolution.x;
    if (resolution.y > 0.0f) m_reference.y = resolution.y;
    ComputeScale();
}

void Canvas::SetScaleMode(CanvasScaleMode mode) {
    m_scaleMode = mode;
    ComputeScale();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // A non-finite match falls back to 0, the width fit, where SetConstantScale keeps its old
    // value instead.
    m_match = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
    ComputeScale();
}

void Canvas::SetConstantScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) m_constantScale = scale;
    ComputeScale();
}

void Canvas::ComputeScale() {
    // The screen is 0 by 0 until the first Refresh. Scale 1 avoids a logarithm of zero, and a zero
    // scale that the conversions would divide by.
    if (m_screen.x <= 0.0f || m_screen.y <= 0.0f) {
        m_scale = 1.0f;
        return;
    }
    if (m_scaleMode == CanvasScaleMode::ConstantPixelSize) {
        m_scale = m_constantScale;
        return;
    }
    if (m_scaleMode == CanvasScaleMode::ExpandToScreen) {
        // A 1080x1920 reference on a 1920x1080 screen has ratios 1.78 and 0.5625. The smaller one
        // wins, and the canvas becomes about 3413 by 1920 units.
        m_scale = std::min(m_screen.x / m_reference.x, m_screen.y / m_reference.y);
        return;
    }
    // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for match 0.5.
    const float logWidth = std::log2(m_screen.x / m_reference.x);
    const float logHeight = std::log2(m_screen.y / m_reference.y);
    // For a 1080x1920 reference on a 2160x960 screen the logarithms are 1 and -1, so match 0 gives
    // scale 2, match 0.25 gives 2^0.5 (about 1.41) and match 1 gives 0.5.
    m_scale = std::exp2(logWidth + (logHeight - logWidth) * m_match);
}

PixelRect Canvas::SafeAreaInCanvas() const noexcept {
    return {m_safeArea.x / m_scale, m_safeArea.y / m_scale, m_safeArea.width / m_scale,
            m_safeArea.height / m_scale};
}

glm::vec2 Canvas::ScreenToCanvasPoint(glm::vec2 screenPoint) const noexcept {
    return screenPoint / m_scale;
}

bool Canvas::IsRoot() const {
    const Object* parent = Owner().Parent();
    return !parent || !parent->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::RootCanvas() {
    Canvas* top = this;
    for (Object* object = Owner().Parent(); object; object = object->Parent()) {
        // The walk goes on past the first canvas found, so with several nested the outermost is
        // returned.
        if (Canvas* canvas = object->GetComponent<Canvas>()) top = canvas;
    }
    return top;
}

void Canvas::OnCreate() {
    UIRect& rect = UIRect::Of(Owner());
    // Equal anchors are what lets Refresh size this rectangle; with stretch anchors it leaves the
    // size alone.
    rect.SetAnchors(glm::vec2{0.0f}, glm::vec2{0.0f});
    rect.SetPivot(glm::vec2{0.5f});
    // A canvas is what makes touches and drawing happen, so it brings their services along.
    if (Engine* engine = Engine::Current()) {
        engine->Service<Input>();
        engine->Service<UIPainter>();
    }
}

void Canvas::OnEnable() {
    if (Engine* engine = Engine::Current()) {
        auto& list = engine->Service<detail::CanvasList>().canvases;
        // Handles of destroyed canvases are swept out here, and a canvas already listed keeps its
        // place in the order.
        std::erase_if(list, [](const Handle<Canvas>& handle) { return !handle; });
        if (std::find(list.begin(), list.end(), Handle<Canvas>(this)) == list.end()) list.emplace_back(this);
    }
    Refresh();
}

void Canvas::OnDisable() {
    if (Engine* engine = Engine::Current()) {
        if (auto* list = engine->FindService<detail::CanvasList>())
            std::erase(list->canvases, Handle<Canvas>(this));
    }
}

void Canvas::PlaceRoot(glm::vec2 pivotInCanvas) const {
    Transform& transform = Owner().GetTransform();
    // Canvas units times scale give pixels: a pivot at (540, 960) with scale 2 puts the object at
    // (1080, 1920).
    const glm::vec3 world{pivotInCanvas * m_scale, 0.0f};
    if (!Owner().Parent()) {
        transform.SetLocalPosition(world);
        transform.SetLocalRotation(glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
        transform.SetLocalScale({m_scale, m_scale, 1.0f});
        return;
    }
    transform.SetPosition(world);
    transform.SetRotation(glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
    // The scale in the world has to be m_scale whatever the parent's is, so the parent's is
    // divided out: 2 under a parent scaled by 4 becomes a local 0.5. A zero parent axis is left
    // undivided.
    const glm::vec3 parentScale = Owner().Parent()->GetTransform().LossyScale();
    const auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
    transform.SetLocalScale({divide(m_scale, parentScale.x), divide(m_scale, parentScale.y), 1.0f});
}

void Canvas::Refresh() {
    if (!IsRoot()) {
        // A nested canvas takes its screen and scale from the root, so the whole tree is laid out
        // from there.
        RootCanvas()->Refresh();
        return;
    }
    const DeviceProfile profile = Device::Profile();
    m_screen = {static_cast<float>(std::max(0, profile.screenWidth)),
                static_cast<float>(std::max(0, profile.screenHeight))};
    m_safeArea = {profile.safeArea.x, profile.safeArea.y, profile.safeArea.width, profile.safeArea.height};
    ComputeScale();

    UIRect& rect = UIRect::Of(Owner());
    if (rect.AnchorMin() == rect.AnchorMax()) {
        const glm::vec2 size = Size();
        if (rect.SizeDelta() != size) rect.SetSizeDelta(size);
        // Offset of the pivot from the anchor point. Pivot 0.5 and anchor 0 on a 1080x1920 canvas
        // give (540, 960), which puts the lower-left corner on the screen's.
        const glm::vec2 centred = size * rect.Pivot() - size * rect.AnchorMin();
        if (rect.AnchoredPosition() != centred) rect.SetAnchoredPosition(centred);
    }

    auto layout = [this](Object& object, const detail::UIGroupState&) {
        // Overwrites whatever scale the nested canvas worked out from its own settings, so the
        // tree shares one scale.
        if (Canvas* nested = object.GetComponent<Canvas>(); nested && nested != this) {
            nested->m_screen = m_screen;
            nested->m_scale = m_scale;
            nested->m_safeArea = m_safeArea;
        }
        // The rectangle is synced before the columns on the same object run, so they arrange
        // against its current size.
        if (const UIRect* objectRect = object.GetComponent<UIRect>()) objectRect->Sync();
        for (UIColumnLayout* column : object.GetComponents<UIColumnLayout>()) {
            if (column->Enabled()) column->Apply();
        }
    };
    detail::WalkUI(Owner(), {}, layout);
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> roots;
    Engine* engine = Engine::Current();
    if (!engine) return roots;
    auto* list = engine->FindService<detail::CanvasList>();
    if (!list) return roots;
    for (const Handle<Canvas>& handle : list->canvases) {
        Canvas* canvas = handle.Get();
        // Roots are picked at each call, since a listed canvas can be moved under another one
        // after it was enabled.
        if (canvas && canvas->IsActiveAndEnabled() && canvas->IsRoot()) roots.push_back(canvas);
    }
    // Stability keeps the enabling order for ties: sorting orders 0, 5, 0 come out as first,
    // third, second.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->m_sortingOrder < b->m_sortingOrder; });
    return roots;
}

} // namespace eng
