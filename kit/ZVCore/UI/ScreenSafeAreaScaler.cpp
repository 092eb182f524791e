/*
 * Turns the safe area from pixels into anchor fractions, once, on the first frame.
 */
#include "kit/ZVCore/UI/ScreenSafeAreaScaler.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/UIRect.hpp"

#include <cmath>
#include <limits>

namespace ZVCore {

bool AnchorToSafeArea(eng::UIRect& rect, const eng::DeviceProfile& profile) {
    const float width = static_cast<float>(profile.screenWidth);
    const float height = static_cast<float>(profile.screenHeight);
    constexpr float TINY = std::numeric_limits<float>::epsilon();
    // Guards the divisions below against a zero screen size.
    if (std::fabs(width) < TINY || std::fabs(height) < TINY) return false;
    const eng::ScreenRect& safe = profile.safeArea;
    // On a 1000 x 2000 screen, a safe area at (0, 100) sized 1000 x 1800 gives anchors (0, 0.05)
    // and (1, 0.95).
    rect.SetAnchors({safe.x / width, safe.y / height},
                    {(safe.x + safe.width) / width, (safe.y + safe.height) / height});
    return true;
}

void ScreenSafeAreaScaler::OnFirstFrame() {
    AnchorToSafeArea(eng::UIRect::Of(Owner()), eng::Device::Profile());
}

} // namespace ZVCore
