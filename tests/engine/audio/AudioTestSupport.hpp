// A fresh engine stepped in 1/8 s frames (exact in binary, so clip ends land on frame edges), and small
// clips of a constant level.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng::test {

inline constexpr double AUDIO_DT = 0.125;

// `seconds` of a constant `level` at 1 kHz, mono.
inline AudioClipPtr FlatClip(double seconds, std::string name = "flat", float level = 0.5f) {
    return AudioClip::FromSamples(std::move(name), 1000, 1,
                                  std::vector<float>(std::size_t(seconds * 1000.0 + 0.5), level));
}

class AudioTest : public testing::Test {
protected:
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        ResetAllStatics();
    }

    AudioSource& MakeSource(const std::string& name = "Speaker") {
        return Object::Create(name).AddComponent<AudioSource>();
    }

    // Frames run until the source stops playing (limit + 1 when it never does).
    int FramesUntilSilent(const AudioSource& source, int limit = 64) {
        for (int frame = 1; frame <= limit; ++frame) {
            m_engine.RunFrame(AUDIO_DT);
            if (!source.IsPlaying()) return frame;
        }
        return limit + 1;
    }

    Engine m_engine;
};

} // namespace eng::test
