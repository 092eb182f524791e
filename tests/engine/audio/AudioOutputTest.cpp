/*
 * Checks audio output in two layers. The renderer tests build voice states by hand, publish them
 * with Update and read the mix from a plain buffer, so each Render call acts as the clock and no
 * device or waiting is involved. The last test runs the whole chain, from a source through an
 * engine frame to samples pulled by a device.
 */
#include "engine/audio/AudioOutput.hpp"

#include "AudioTestSupport.hpp"

#include "engine/audio/ClipSynth.hpp"
#include "engine/audio/detail/VoiceMix.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace eng {
namespace {

using detail::VoiceRenderer;
using detail::VoiceState;
using test::AUDIO_DT;
using test::AudioTest;
using test::FlatClip;

// 1 kHz clips rendered at 1 kHz: one output frame per clip frame.
constexpr int RATE = 1000;

VoiceState Voice(std::uint64_t id, AudioClipPtr clip, float gain, double time = 0.0, bool loop = false) {
    return VoiceState{id, std::move(clip), time, 1.0, gain, loop, true};
}

TEST(VoiceRendererTest, MixesVoicesAtTheirGainsAndStopsAtTheEnd) {
    VoiceRenderer renderer(RATE);
    renderer.Update(
        {Voice(1, FlatClip(0.004, "a", 0.5f), 0.5f), Voice(2, FlatClip(0.002, "b", 1.0f), 0.25f)});
    // Six interleaved stereo frames. Frames 0 and 1 hold 0.5 * 0.5 + 1.0 * 0.25 = 0.5, frames 2
    // and 3 only the longer voice's 0.25, and the last two must be written as silence.
    std::vector<float> out(2 * 6);
    renderer.Render(out);
    const std::vector<float> expected{0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);

    renderer.Update(
        {Voice(3, FlatClip(0.002, "loud", 1.0f), 1.0f), Voice(4, FlatClip(0.002, "loud", 1.0f), 1.0f)});
    renderer.Render(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "clamped";
}

TEST(VoiceRendererTest, KnownVoicesKeepTheirPositionUntilTheyDriftTooFar) {
    VoiceRenderer renderer(RATE);
    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 1000.0f;
    const AudioClipPtr clip = AudioClip::FromSamples("ramp", RATE, 1, ramp);
    std::vector<float> out(2);

    renderer.Update({Voice(1, clip, 1.0f, 0.1)});
    renderer.Render(out);
    EXPECT_FLOAT_EQ(out[0], 0.1f) << "a new voice starts at its published time";
    // Rendering one frame moved the voice to 0.101 s. The published 0.1 s is only 1 ms behind, so
    // the renderer keeps its own position; the later 0.6 s is about half a second away and wins.
    renderer.Update({Voice(1, clip, 1.0f, 0.1)});
    renderer.Render(out);
    EXPECT_FLOAT_EQ(out[0], 0.101f) << "close enough: the device clock goes on";
    renderer.Update({Voice(1, clip, 1.0f, 0.6)});
    renderer.Render(out);
    EXPECT_FLOAT_EQ(out[0], 0.6f) << "too far: snapped back";
    renderer.Update({});
    EXPECT_EQ(renderer.ActiveVoices(), 0u);
}

TEST_F(AudioTest, OutputOpensOnTheDummyDeviceAndPullsSamples) {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // a silent device that still pulls samples in real time
    std::unique_ptr<AudioOutput> output = AudioOutput::Open(m_engine);
    if (!output) GTEST_SKIP() << "no audio driver on this machine";
    EXPECT_GT(output->SampleRate(), 0);
    AudioSource& source = MakeSource();
    source.SetClip(GenerateTone("hum"));
    source.SetLoop(true);
    source.Play();
    m_engine.RunFrame(AUDIO_DT);
    // Samples are pulled on the device's schedule, so poll for up to 500 sleeps of 1 ms and leave
    // as soon as a frame has been rendered.
    for (int i = 0; i < 500 && output->FramesRendered() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(output->FramesRendered(), 0u);
}

} // namespace
} // namespace eng
