// Generated placeholder sounds: tones, noise bursts and frequency sweeps, mono, the same samples on
// every machine for the same settings. Needs AudioClip.
#pragma once

#include "engine/audio/AudioClip.hpp"

#include <cstdint>
#include <string>

namespace eng {

enum class Waveform { Sine, Square, Triangle, Saw };

inline constexpr int DEFAULT_SYNTH_RATE = 44100;
// Longest sound the generators make; longer requests give null.
inline constexpr double MAX_SYNTH_SECONDS = 600.0;

struct ToneSpec {
    float frequency = 440.0f;
    double seconds = 0.25;
    float amplitude = 0.5f;
    Waveform waveform = Waveform::Sine;
    // Linear fade in and out, so the edges do not click.
    double attackSeconds = 0.005;
    double releaseSeconds = 0.02;
    int sampleRate = DEFAULT_SYNTH_RATE;
};

struct NoiseSpec {
    double seconds = 0.2;
    float amplitude = 0.5f;
    // Exponential decay time constant; 0 keeps the level flat.
    double decaySeconds = 0.05;
    std::uint32_t seed = 1;
    int sampleRate = DEFAULT_SYNTH_RATE;
};

struct SweepSpec {
    float fromFrequency = 200.0f;
    float toFrequency = 800.0f;
    double seconds = 0.3;
    float amplitude = 0.5f;
    Waveform waveform = Waveform::Sine;
    // Exponential glides sound even to the ear; linear ones are easier to reason about.
    bool exponential = true;
    int sampleRate = DEFAULT_SYNTH_RATE;
};

// Null for impossible settings: negative, non-finite or too long durations, rates outside the clip
// limits, non-positive frequencies.
[[nodiscard]] AudioClipPtr GenerateTone(std::string name, const ToneSpec& spec = {});
[[nodiscard]] AudioClipPtr GenerateNoiseBurst(std::string name, const NoiseSpec& spec = {});
[[nodiscard]] AudioClipPtr GenerateSweep(std::string name, const SweepSpec& spec = {});

} // namespace eng
