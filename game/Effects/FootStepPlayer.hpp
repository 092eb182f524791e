// A soldier's footsteps, played by the run animation's "TryPlayFootStep" events. All footstep players
// share one count per time frame, so a big army does not flood the mixer: a player whose timer runs out
// starts a new frame for everyone. Needs eng_audio, eng_animation and the sound list.
#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>

namespace eng {
class AudioSource;
}

class FootStepPlayer final : public eng::Component, public eng::AnimationEventReceiver {
public:
    static constexpr const char* FOOTSTEP_EVENT = "TryPlayFootStep";

    float m_timeframe = 0.5f;
    std::int32_t m_maxNumFootSteps = 6;
    eng::Handle<eng::AudioSource> m_footStepSource;
    bool m_canUpdate = false;

    void TryPlayFootStep();
    void OnAnimationEvent(std::string_view name) override;
    [[nodiscard]] static std::int32_t FootstepsThisFrame() noexcept;

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override { m_canUpdate = false; }

private:
    float m_footStepTimer = 1.0f;
};
