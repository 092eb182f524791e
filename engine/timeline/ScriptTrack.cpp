/*
 * Drives one behaviour per clip through start, frames and pause, with two flags in each entry
 * recording how far it has come. The behaviours are made when the runtime is built, and Evaluate
 * then moves each entry forward at every step. Since a callback may end the play, Evaluate checks
 * StillPlaying after each one and leaves at once if it has. Stop sends the pause to entries that
 * started but have not ended.
 */
#include "engine/timeline/ScriptTrack.hpp"

#include <algorithm>

namespace eng {

namespace {

class ScriptRuntime final : public TrackRuntime {
public:
    explicit ScriptRuntime(const std::vector<ScriptTrack::Clip>& clips) {
        for (const ScriptTrack::Clip& clip : clips) {
            Entry entry;
            entry.timing = clip.timing;
            // A clip without an asset keeps an entry with no behaviour, which Evaluate and Stop
            // skip.
            if (clip.asset) entry.behaviour = clip.asset->CreatePlayable();
            m_entries.push_back(std::move(entry));
        }
    }

    void Evaluate(const TrackStep& step) override {
        for (Entry& entry : m_entries) {
            if (!entry.behaviour) continue;
            const PlayableFrame frame = FrameOf(entry, step);
            if (!entry.started) {
                if (!step.Reached(entry.timing)) continue;
                entry.started = true;
                entry.behaviour->OnBehaviourPlay(frame);
                if (!step.StillPlaying()) return;
                entry.behaviour->ProcessFrame(frame, step.bound);
                if (!step.StillPlaying()) return;
            } else if (!entry.ended && step.Covers(entry.timing)) {
                entry.behaviour->ProcessFrame(frame, step.bound);
                if (!step.StillPlaying()) return;
            }
            // A separate test, not an else branch, so a clip that starts and is already passed
            // gets its start, one frame and its pause in the same step.
            if (entry.started && !entry.ended && !step.Covers(entry.timing)) {
                entry.ended = true;
                entry.behaviour->OnBehaviourPause(frame);
                if (!step.StillPlaying()) return;
            }
        }
    }

    void Restart() override {
        // Only the flags are cleared; the same behaviour objects are used again, with whatever
        // state they hold.
        for (Entry& entry : m_entries)
            entry.started = entry.ended = false;
    }

    void Stop(const TrackStep& step) override {
        for (Entry& entry : m_entries) {
            if (!entry.behaviour || !entry.started || entry.ended) continue;
            // Set before the callback, so a nested Stop would not send a second pause to this
            // entry.
            entry.ended = true;
            entry.behaviour->OnBehaviourPause(FrameOf(entry, step));
        }
    }

private:
    struct Entry {
        ClipTiming timing;
        std::unique_ptr<PlayableBehaviour> behaviour;
        bool started = false;
        bool ended = false;
    };

    static PlayableFrame FrameOf(const Entry& entry, const TrackStep& step) {
        PlayableFrame frame;
        frame.time = step.time;
        // For a clip at 1.0 lasting 0.5, a step at time 2.0 gives 0.5, not 1.0. std::clamp needs a
        // duration that is not negative.
        frame.clipTime = std::clamp(step.time - entry.timing.start, 0.0, entry.timing.duration);
        frame.deltaTime = step.deltaTime;
        return frame;
    }

    std::vector<Entry> m_entries;
};

} // namespace

ScriptTrack& ScriptTrack::AddClip(double start, double duration, std::shared_ptr<const PlayableClip> asset) {
    m_clips.push_back({SaneTiming({start, duration}), std::move(asset)});
    return *this;
}

std::unique_ptr<TrackRuntime> ScriptTrack::CreateRuntime() const {
    return std::make_unique<ScriptRuntime>(m_clips);
}

} // namespace eng
