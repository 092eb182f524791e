// The "no connection" popup that blocks play: it checks once a second (scaled time) and closes itself
// as soon as the device is out of airplane mode. The hardware back never closes it. Needs eng_core.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

namespace ZVCore {

class PopUpForceConnection : public PopUpBase {
public:
    static constexpr float CHECK_TIME = 1.0f;

    // Editor-set. Not consulted: the popup closes itself whenever the connection is back.
    bool m_autoCloseWhenConnection = false;

    [[nodiscard]] bool AllowHardBackButtonPress() override { return false; }

protected:
    void OnUpdate() override;

private:
    float m_timer = CHECK_TIME;
};

} // namespace ZVCore
