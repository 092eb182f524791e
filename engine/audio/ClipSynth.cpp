/*
 * Builds mono sample buffers arithmetically and hands them to AudioClip::FromSamples. Each
 * generator first rejects unusable settings with null, then turns the duration into a frame count
 * and fills one float per frame: wave or noise, times a gain that changes over time, times
 * amplitude. Tones and sweeps share the same wave shapes and fade envelope, while noise has its
 * own decay. No state survives between calls.
 */
#include "engine/audio/ClipSynth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

bool ValidLength(double seconds, int sampleRate) {
    return std::isfinite(seconds) && seconds >= 0.0 && seconds <= MAX_SYNTH_SECONDS && sampleRate >= 1 &&
           sampleRate <= AudioClip::MAX_SAMPLE_RATE;
}

bool ValidFrequency(float frequency) {
    return std::isfinite(frequency) && frequency > 0.0f;
}

// Rounds to the nearest whole frame, so 0.25 s at 44100 gives 11025. Call ValidLength first, since
// a negative or non-finite duration has no usable count here.
std::size_t FrameCount(double seconds, int sampleRate) {
    return static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

// A non-finite amplitude becomes silence instead of failing the call, unlike a bad length or
// frequency.
float Amplitude(float amplitude) {
    return std::isfinite(amplitude) ? std::clamp(amplitude, 0.0f, 1.0f) : 0.0f;
}

// One cycle's value at phase in [0, 1).
double Wave(Waveform waveform, double phase) {
    switch (waveform) {
    case Waveform::Sine:
        return std::sin(TWO_PI * phase);
    case Waveform::Square:
        return phase < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle:
        // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back, so both halves meet at 1.
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Waveform::Saw:
        return 2.0 * phase - 1.0;
    }
    return 0.0;
}

// The lower of the two ramps wins, so fades longer than the sound overlap without a jump. With
// attack 0.005 and release 0.02, a 0.01 s tone peaks at 0.4 after 0.002 s. A zero or negative fade
// time skips that ramp, which also avoids dividing by zero.
double Envelope(std::size_t frame, std::size_t frames, double attack, double release, int sampleRate) {
    const double t = double(frame) / sampleRate;
    const double end = double(frames) / sampleRate;
    double gain = 1.0;
    if (attack > 0.0) gain = std::min(gain, t / attack);
    if (release > 0.0) gain = std::min(gain, (end - t) / release);
    return std::clamp(gain, 0.0, 1.0);
}

} // namespace

AudioClipPtr GenerateTone(std::string name, const ToneSpec& spec) {
    if (!ValidLength(spec.seconds, spec.sampleRate) || !ValidFrequency(spec.frequency)) return nullptr;
    const std::size_t frames = FrameCount(spec.seconds, spec.sampleRate);
    const double amplitude = Amplitude(spec.amplitude);
    const double attack = std::isfinite(spec.attackSeconds) ? spec.attackSeconds : 0.0;
    const double release = std::isfinite(spec.releaseSeconds) ? spec.releaseSeconds : 0.0;
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Derived from the frame index, not accumulated, so rounding errors do not build up over a
        // long tone.
        const double phase = std::fmod(double(i) * spec.frequency / spec.sampleRate, 1.0);
        const double envelope = Envelope(i, frames, attack, release, spec.sampleRate);
        samples[i] = static_cast<float>(amplitude * envelope * Wave(spec.waveform, phase));
    }
    return AudioClip::FromSamples(std::move(name), spec.sampleRate, 1, std::move(samples));
}

AudioClipPtr GenerateNoiseBurst(std::string name, const NoiseSpec& spec) {
    if (!ValidLength(spec.seconds, spec.sampleRate)) return nullptr;
    const std::size_t frames = FrameCount(spec.seconds, spec.sampleRate);
    const double amplitude = Amplitude(spec.amplitude);
    const double decay =
        std::isfinite(spec.decaySeconds) && spec.decaySeconds > 0.0 ? spec.decaySeconds : 0.0;
    // mt19937's output is fixed by the standard; the mapping to [-1, 1] is ours, so the noise is too.
    std::mt19937 bits(spec.seed);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // The generator yields 0 to 4294967295; dividing gives 0 to 2, and subtracting 1 centres
        // it on zero.
        const double white = double(bits()) / 2147483647.5 - 1.0;
        const double level = decay > 0.0 ? std::exp(-(double(i) / spec.sampleRate) / decay) : 1.0;
        samples[i] = static_cast<float>(amplitude * level * white);
    }
    return AudioClip::FromSamples(std::move(name), spec.sampleRate, 1, std::move(samples));
}

AudioClipPtr GenerateSweep(std::string name, const SweepSpec& spec) {
    if (!ValidLength(spec.seconds, spec.sampleRate) || !ValidFrequency(spec.fromFrequency) ||
        !ValidFrequency(spec.toFrequency))
        return nullptr;
    const std::size_t frames = FrameCount(spec.seconds, spec.sampleRate);
    const double amplitude = Amplitude(spec.amplitude);
    std::vector<float> samples(frames);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Dividing by frames - 1 makes the last frame land on toFrequency; a single frame would
        // divide by zero, so it stays at the start.
        const double progress = frames > 1 ? double(i) / double(frames - 1) : 0.0;
        // Halfway from 200 to 800, the exponential glide is at 400 and the linear one at 500.
        const double frequency =
            spec.exponential
                ? spec.fromFrequency * std::pow(double(spec.toFrequency) / spec.fromFrequency, progress)
                : spec.fromFrequency + (double(spec.toFrequency) - spec.fromFrequency) * progress;
        const double envelope = Envelope(i, frames, 0.005, 0.02, spec.sampleRate);
        samples[i] = static_cast<float>(amplitude * envelope * Wave(spec.waveform, phase));
        // The phase has to be summed because the frequency changes each frame; multiplying the
        // index by the current frequency would give the wrong pitch.
        phase = std::fmod(phase + frequency / spec.sampleRate, 1.0);
    }
    return AudioClip::FromSamples(std::move(name), spec.sampleRate, 1, std::move(samples));
}

} // namespace eng
