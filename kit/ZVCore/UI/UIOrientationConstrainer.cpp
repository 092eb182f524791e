/*
 * Takes one device profile at creation, stores its orientation, and anchors the rectangle from
 * that same profile if it is landscape. A later rotation updates neither the anchors nor the
 * stored orientation.
 */
#include "kit/ZVCore/UI/UIOrientationConstrainer.hpp"

#include "kit/ZVCore/UI/ScreenSafeAreaScaler.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIRect.hpp"

namespace ZVCore {

void UIOrientationConstrainer::OnCreate() {
    eng::UIRect& rect = eng::UIRect::Of(Owner());
    m_rectTransform = rect;
    const eng::DeviceProfile profile = eng::Device::Profile();
    m_currentOrientation = profile.orientation;
    if (m_currentOrientation == eng::ScreenOrientation::LandscapeLeft ||
        m_currentOrientation == eng::ScreenOrientation::LandscapeRight)
        AnchorToSafeArea(rect, profile);
}

} // namespace ZVCore
