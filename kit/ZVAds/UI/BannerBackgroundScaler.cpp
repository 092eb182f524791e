/*
 * Sets the height of the owner's rect from the screen density and leaves its width alone.
 */
#include "kit/ZVAds/UI/BannerBackgroundScaler.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/UIRect.hpp"

#include <cmath>

namespace ZVAds::UI {

float BannerBackgroundScaler::CalculateBannerHeight() {
    const float dpi = eng::Device::Profile().dpi;
    // At 420 dpi, 420 / 160 * 50 * 0.1 is 13.125, so the height is 140.
    return std::ceil(dpi / STANDARD_DPI * HEIGHT_DP * 0.1f) * 10.0f;
}

void BannerBackgroundScaler::UpdateHeight() {
    eng::UIRect& rect = eng::UIRect::Of(Owner());
    rect.SetSizeDelta({rect.SizeDelta().x, CalculateBannerHeight()});
}

} // namespace ZVAds::UI
