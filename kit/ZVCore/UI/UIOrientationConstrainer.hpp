// Keeps a UI rectangle inside the safe area in landscape: on creation, in either landscape orientation,
// its anchors become the safe area as fractions of the screen. Needs eng_core, eng_ui and eng_device.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/device/DeviceProfile.hpp"

namespace eng {
class UIRect;
}

namespace ZVCore {

class UIOrientationConstrainer : public eng::Component {
public:
    [[nodiscard]] eng::ScreenOrientation CurrentOrientation() const noexcept { return m_currentOrientation; }

protected:
    void OnCreate() override;

private:
    eng::Handle<eng::UIRect> m_rectTransform;
    eng::ScreenOrientation m_currentOrientation = eng::ScreenOrientation::Portrait;
};

} // namespace ZVCore
