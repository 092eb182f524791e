// Sizes the backdrop behind a banner: the height of a 50-density-independent-pixel banner on this
// screen, rounded up to a multiple of 10 pixels. Also the empty Android ad icon component. Needs eng_ui
// and the device profile.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVAds::UI {

class BannerBackgroundScaler : public eng::Component {
public:
    static constexpr float HEIGHT_DP = 50.0f;
    static constexpr float STANDARD_DPI = 160.0f;

    void UpdateHeight();
    [[nodiscard]] static float CalculateBannerHeight();

protected:
    void OnFirstFrame() override { UpdateHeight(); }
};

// Has no behaviour of its own.
class AndroidAdIcon : public eng::Component {};

} // namespace ZVAds::UI
