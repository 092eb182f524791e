/*
 * Switches the bound object on while at least one clip covers the step, and off otherwise.
 * CreateRuntime copies the clips, so later edits to the track do not reach a runtime that already
 * exists.
 */
#include "engine/timeline/ActivationTrack.hpp"

#include "engine/core/Object.hpp"

#include <algorithm>

namespace eng {

namespace {

class ActivationRuntime final : public TrackRuntime {
public:
    explicit ActivationRuntime(std::vector<ActivationClip> clips) : m_clips(std::move(clips)) {}

    void Evaluate(const TrackStep& step) override {
        if (!step.bound) return;
        const bool active = std::any_of(m_clips.begin(), m_clips.end(),
                                        [&](const ActivationClip& clip) { return step.Covers(clip.timing); });
        // SetActive is called only when the state differs, so steady steps leave the object alone.
        if (step.bound->ActiveSelf() != active) step.bound->SetActive(active);
    }

private:
    std::vector<ActivationClip> m_clips;
};

} // namespace

ActivationTrack& ActivationTrack::AddActive(double start, double duration) {
    m_clips.push_back({SaneTiming({start, duration})});
    return *this;
}

std::unique_ptr<TrackRuntime> ActivationTrack::CreateRuntime() const {
    return std::make_unique<ActivationRuntime>(m_clips);
}

} // namespace eng
