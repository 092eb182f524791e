/*
 * Picks one camera clip per step and hands its camera to a brain as the player's shot, or clears
 * that shot when no clip applies. The runtime remembers the brain it last used, so that Stop can
 * release the shot there.
 */
#include "engine/timeline/CameraShotTrack.hpp"

#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelinePlayer.hpp"

#include <algorithm>

namespace eng {

namespace {

CameraBrain* BrainFor(Object* bound) {
    if (bound) {
        if (CameraBrain* brain = bound->GetComponent<CameraBrain>()) return brain;
    }
    return CameraBrain::Main();
}

class ShotRuntime final : public TrackRuntime {
public:
    explicit ShotRuntime(const CameraShotTrack& track) : m_clips(track.Clips()) {}

    void Evaluate(const TrackStep& step) override {
        CameraBrain* brain = BrainFor(step.bound);
        if (!brain || !step.player) return;
        m_brain = brain;
        const CameraShotTrack::Clip* current = nullptr;
        for (const CameraShotTrack::Clip& clip : m_clips) {
            // The latest start wins, and on equal starts the clip added later: with starts 0 and 3
            // both covering time 4, the second is chosen.
            if (step.Covers(clip.timing) && (!current || clip.timing.start >= current->timing.start))
                current = &clip;
        }
        // A covering clip whose camera is null clears the shot; it does not fall back to an
        // overlapped clip.
        if (current && current->camera) {
            brain->SetShot(*step.player, current->camera.Get(), current->blendIn,
                           static_cast<float>(step.time - current->timing.start));
        } else {
            brain->ClearShot(*step.player);
        }
    }

    void Stop(const TrackStep& step) override {
        // Uses the remembered brain instead of searching again, since the main brain may have
        // changed since the last step.
        if (CameraBrain* brain = m_brain.Get(); brain && step.player) brain->ClearShot(*step.player);
    }

private:
    std::vector<CameraShotTrack::Clip> m_clips;
    Handle<CameraBrain> m_brain;
};

} // namespace

CameraShotTrack& CameraShotTrack::AddShot(double start, double duration, VirtualCamera* camera,
                                          BlendDefinition blendIn) {
    m_clips.push_back({SaneTiming({start, duration}), Handle<VirtualCamera>(camera), blendIn});
    return *this;
}

std::unique_ptr<TrackRuntime> CameraShotTrack::CreateRuntime() const {
    return std::make_unique<ShotRuntime>(*this);
}

} // namespace eng
