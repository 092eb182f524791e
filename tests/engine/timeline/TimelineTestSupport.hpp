// Script clips that record what they hear, for timeline tests.
#pragma once

#include "engine/timeline/ScriptTrack.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::test {

// One log is shared by every clip of a test, so the order of calls across clips is kept. Clips and
// their behaviours point to it without owning it, so it must outlive them.
struct ClipLog {
    std::vector<std::string> calls; // "play A", "frame A", "pause A"
    [[nodiscard]] int Count(const std::string& call) const {
        int n = 0;
        // Compares whole strings, so the kind of call and the clip name must both match.
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

class RecordingClip final : public PlayableClip {
public:
    RecordingClip(std::string name, ClipLog& log, std::function<void()> onPlay = {})
        : m_name(std::move(name)), m_log(&log), m_onPlay(std::move(onPlay)) {}

    [[nodiscard]] std::unique_ptr<PlayableBehaviour> CreatePlayable() const override {
        // Each behaviour gets its own copy of the name and callback but writes to the same log.
        return std::make_unique<Behaviour>(m_name, *m_log, m_onPlay);
    }

private:
    struct Behaviour final : PlayableBehaviour {
        Behaviour(std::string name, ClipLog& log, std::function<void()> onPlay)
            : name(std::move(name)), log(&log), onPlay(std::move(onPlay)) {}
        void OnBehaviourPlay(const PlayableFrame&) override {
            // Logged before the callback runs, because the callback may stop or destroy the
            // player; nothing in this behaviour is touched afterwards.
            log->calls.push_back("play " + name);
            if (onPlay) onPlay();
        }
        void ProcessFrame(const PlayableFrame&, Object*) override { log->calls.push_back("frame " + name); }
        void OnBehaviourPause(const PlayableFrame&) override { log->calls.push_back("pause " + name); }
        std::string name;
        ClipLog* log;
        std::function<void()> onPlay;
    };

    std::string m_name;
    ClipLog* m_log;
    std::function<void()> m_onPlay;
};

} // namespace eng::test
