/*
 * Starts animator states as the playhead reaches their clips. Each runtime holds its own copy of
 * the clips and one started flag per clip, so a clip fires once until Restart clears the flags.
 */
#include "engine/timeline/AnimationTrack.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

class AnimationRuntime final : public TrackRuntime {
public:
    explicit AnimationRuntime(std::vector<AnimationTrack::Clip> clips)
        : m_clips(std::move(clips)), m_started(m_clips.size(), false) {}

    void Evaluate(const TrackStep& step) override {
        for (std::size_t i = 0; i < m_clips.size(); ++i) {
            if (m_started[i] || !step.Reached(m_clips[i].timing)) continue;
            // Set before the animator lookup, so a clip reached without a bound object or animator
            // is spent and not tried again on later steps.
            m_started[i] = true;
            Animator* animator = step.bound ? step.bound->GetComponent<Animator>() : nullptr;
            if (!animator) continue;
            const AnimationTrack::Clip& clip = m_clips[i];
            if (clip.crossFade > 0.0f) {
                animator->CrossFade(clip.state, clip.crossFade, clip.layer);
            } else {
                animator->Play(clip.state, clip.layer, 0.0f);
            }
            // Once the play is no longer running, the remaining clips must not start their states.
            if (!step.StillPlaying()) return;
        }
    }

    void Restart() override { std::fill(m_started.begin(), m_started.end(), false); }

private:
    std::vector<AnimationTrack::Clip> m_clips;
    // Must stay declared after m_clips: members initialise in declaration order, and the flag
    // count is read from the filled m_clips.
    std::vector<bool> m_started;
};

} // namespace

AnimationTrack& AnimationTrack::AddState(double start, double duration, std::string state, float crossFade,
                                         int layer) {
    m_clips.push_back({SaneTiming({start, duration}), std::move(state),
                       std::isfinite(crossFade) ? crossFade : 0.0f, layer});
    return *this;
}

std::unique_ptr<TrackRuntime> AnimationTrack::CreateRuntime() const {
    return std::make_unique<AnimationRuntime>(m_clips);
}

} // namespace eng
