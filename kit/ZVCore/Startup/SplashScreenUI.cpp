/*
 * Fades a popup's logo and title along an opacity curve, one step per frame, then closes the
 * popup. InitSplash only starts the routine, which reads both graphics' colours once and from then
 * on rewrites them with a new alpha.
 */
#include "kit/ZVCore/Startup/SplashScreenUI.hpp"

#include "engine/core/Object.hpp"
#include "engine/render/Colour.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"

#include <algorithm>
#include <optional>

namespace ZVCore {

void SplashScreenUI::InitSplash(float length) {
    StartRoutine(LerpLogoColour(length));
}

void SplashScreenUI::DestroySplash() {
    eng::Destroy(&Owner());
}

eng::Routine SplashScreenUI::LerpLogoColour(float length) {
    float elapsed = 0.0f;
    // Each graphic keeps the colour it had; only its opacity follows the curve.
    std::optional<eng::Colour> logoColour;
    std::optional<eng::Colour> titleColour;
    if (const eng::UIImage* logo = m_logo.Get()) logoColour = logo->GetColour();
    if (const eng::UIText* title = m_title.Get()) titleColour = title->GetColour();
    for (;;) {
        // Strictly greater, so a frame landing exactly on the length still draws the curve's end:
        // with length 1 and 0.5 s frames, progress goes 0, 0.5, 1, and the next frame closes the
        // popup.
        if (elapsed > length) {
            Close(true);
            co_return;
        }
        // A zero length shows the curve's start for the one frame before closing.
        const float progress = length > 0.0f ? elapsed / length : 0.0f;
        const float alpha = std::clamp(m_curve.Sample(progress), 0.0f, 1.0f);
        if (eng::UIImage* logo = m_logo.Get(); logo && logoColour)
            logo->SetColour({logoColour->r, logoColour->g, logoColour->b, alpha});
        if (eng::UIText* title = m_title.Get(); title && titleColour)
            title->SetColour({titleColour->r, titleColour->g, titleColour->b, alpha});
        elapsed += eng::Time::DeltaTime();
        co_await eng::NextFrame();
    }
}

} // namespace ZVCore
