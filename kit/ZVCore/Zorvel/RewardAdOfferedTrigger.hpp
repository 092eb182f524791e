// A scene component that counts a rewarded-ad offer in the open "ad_reward_offered" event when it starts
// and, if asked, each time it is enabled. Needs eng_core and the static wrapper.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVCore {

class RewardAdOfferedTrigger : public eng::Component {
public:
    // Editor flags.
    bool m_triggerOnStart = true;
    bool m_triggerOnEnable = false;

    void IncrementCounter();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
};

} // namespace ZVCore
