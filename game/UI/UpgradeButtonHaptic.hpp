// Sits on an upgrade button: a press bursts a short-lived effect over the button and buzzes once; the
// upgrade zoom-in hides the button's children while the camera moves.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/Event.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include <functional>

namespace eng {
class Object;
}

class UpgradeButtonHaptic final : public eng::Component {
public:
    static constexpr float VFX_DESTORY_TIME = 1.0f;

    // Template-set. The effect is a template (objects are not copied at run time): each press makes a
    // fresh copy under the given parent, at the parent's position.
    ZVCore::HapticType m_hapticType = ZVCore::HapticType::LIGHT;
    std::function<eng::Object&(eng::Object& parent)> m_vfx;

    void OnPress();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::EventToken m_zoomInStart;
};
