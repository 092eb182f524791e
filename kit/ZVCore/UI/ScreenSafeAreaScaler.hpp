// Fits its object's UI rectangle to the screen's safe area at the first frame (anchors = safe area /
// screen size). Needs eng_core, eng_ui and eng_device.
#pragma once

#include "engine/core/Component.hpp"

namespace eng {
class UIRect;
struct DeviceProfile;
} // namespace eng

namespace ZVCore {

// Anchors `rect` to the profile's safe area as fractions of the screen. False (rect untouched) when the
// screen width or height is about 0.
bool AnchorToSafeArea(eng::UIRect& rect, const eng::DeviceProfile& profile);

class ScreenSafeAreaScaler : public eng::Component {
protected:
    void OnFirstFrame() override;
};

} // namespace ZVCore
