/*
 * Resolves the canvas's rectangle and pulls its edges in to the safe area. UpdateSafeArea does
 * nothing without that rectangle, so the first frame and a settings change look it up first, while
 * a hierarchy change does so only when the handle is empty.
 */
#include "kit/ZVCore/UI/ZorvelCanvas.hpp"

#include "kit/ZVCore/UI/detail/PopUpServices.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"

#include <cmath>

namespace ZVCore {

void ZorvelCanvas::TakeRect() {
    eng::Canvas* canvas = m_canvas.Get();
    if (!canvas) canvas = GetComponent<eng::Canvas>();
    m_rect = canvas ? eng::Handle<eng::UIRect>(eng::UIRect::Of(canvas->Owner())) : nullptr;
}

void ZorvelCanvas::OnFirstFrame() {
    TakeRect();
    if (m_overrideCanvas) {
        eng::Canvas* canvas = m_canvas.Get();
        detail::RegisterCoreCanvas(canvas ? canvas : GetComponent<eng::Canvas>());
    }
    if (eng::UIImage* background = m_backgroundImage.Get()) {
        if (m_bgSprite)
            background->SetSprite(m_bgSprite);
        else
            background->Owner().SetActive(false);
    }
    UpdateSafeArea();
}

void ZorvelCanvas::OnHierarchyChanged() {
    if (!m_rect) TakeRect();
    UpdateSafeArea();
}

void ZorvelCanvas::OnSettingsChanged() {
    TakeRect();
    UpdateSafeArea();
}

void ZorvelCanvas::UpdateSafeArea() {
    eng::UIRect* rect = m_rect.Get();
    if (!rect) return;
    // Filling the parent without offsets first makes the measured height the full one, so applying
    // the insets again (hierarchy changes) gives the same edges instead of compounding them.
    rect->Stretch();

    const eng::DeviceProfile profile = eng::Device::Profile();
    const auto finiteOrZero = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    const float bottomInset = finiteOrZero(profile.safeArea.y);
    const float topEdge = finiteOrZero(profile.safeArea.y + profile.safeArea.height);
    const float screenHeight = static_cast<float>(profile.screenHeight);
    // Guards the divisions below; the rectangle then stays stretched to its parent.
    if (screenHeight == 0.0f) return;

    const float rectHeight = rect->Size().y;
    const float bottomOffset = bottomInset / screenHeight * rectHeight;
    // Offsets are in the rectangle's units, and an inset at the top is negative. For a screen of
    // 2400, a safe area from 60 to 2280 and a rectangle of 1200, bottom is 60 / 2400 * 1200 = 30
    // and top is 1140 - 1200 = -60.
    const float topOffset = topEdge / screenHeight * rectHeight - rectHeight;
    if (bottomOffset != 0.0f && m_useBottomSafeArea) rect->SetOffsetMin({0.0f, bottomOffset});
    if (topOffset != 0.0f && m_useTopSafeArea) rect->SetOffsetMax({0.0f, topOffset});
}

} // namespace ZVCore
