/*
 * Mixes the playing voices into one stereo buffer at the device's sample rate. Update rebuilds the
 * list of cursors from the published voices, and Render then moves each cursor through its clip
 * and adds its samples to the output. The cursors carry playback positions between the two calls,
 * so sound runs on smoothly while published times jitter.
 */
#include "engine/audio/detail/VoiceMix.hpp"

#include <algorithm>
#include <cmath>

namespace eng::detail {
namespace {

// Distance between two positions of a clip, seen around the loop point for looping voices.
double Drift(double a, double b, double length, bool loop) {
    // With length 10, positions 9.95 and 0.05 are 9.9 apart directly but 0.1 around the loop, so a
    // voice that has just wrapped isn't resynced.
    const double direct = std::abs(a - b);
    if (!loop || length <= 0.0) return direct;
    return std::min(direct, length - std::fmod(direct, length));
}

float Interpolated(const AudioClip& clip, double frame, int channel, bool loop) {
    const std::size_t frames = clip.Frames();
    const auto first = static_cast<std::size_t>(frame);
    const float fraction = static_cast<float>(frame - double(first));
    std::size_t second = first + 1;
    // The last frame blends towards frame 0 when looping and otherwise with itself, so no read
    // goes past the end.
    if (second >= frames) second = loop ? 0 : first;
    const float a = clip.Sample(first, channel);
    const float b = clip.Sample(second, channel);
    return a + (b - a) * fraction;
}

} // namespace

void VoiceRenderer::Update(const std::vector<VoiceState>& voices) {
    std::vector<Cursor> next;
    next.reserve(voices.size());
    for (const VoiceState& voice : voices) {
        if (!voice.clip) continue;
        const double rate = voice.clip->SampleRate();
        Cursor cursor{voice, voice.time * rate, false};
        auto known = std::find_if(m_cursors.begin(), m_cursors.end(),
                                  [&](const Cursor& c) { return c.state.id == voice.id; });
        // A voice that was waiting takes the published time, as its old cursor never advanced.
        if (known != m_cursors.end() && known->state.audible && voice.audible &&
            Drift(known->frame / rate, voice.time, voice.clip->Length(), voice.loop) <= RESYNC_SECONDS) {
            cursor.frame = known->frame;
            // Without this, a finished one-shot would be tested afresh on the next render.
            cursor.done = known->done;
        }
        next.push_back(std::move(cursor));
    }
    m_cursors = std::move(next);
}

void VoiceRenderer::Render(std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    const std::size_t outFrames = stereo.size() / 2;
    for (Cursor& cursor : m_cursors) {
        const VoiceState& voice = cursor.state;
        if (cursor.done || !voice.audible || voice.gain <= 0.0f || voice.rate <= 0.0) continue;
        const AudioClip& clip = *voice.clip;
        const double frames = double(clip.Frames());
        if (frames <= 0.0) continue;
        // In clip frames, so equal rates step by exactly one.
        const double step = voice.rate * clip.SampleRate() / m_deviceRate;
        const int right = clip.Channels() > 1 ? 1 : 0;
        for (std::size_t i = 0; i < outFrames; ++i) {
            if (cursor.frame >= frames) {
                if (!voice.loop) {
                    cursor.done = true;
                    break;
                }
                // Keeps the fraction past the end: 1000.5 in a 1000-frame clip becomes 0.5.
                cursor.frame = std::fmod(cursor.frame, frames);
            }
            stereo[2 * i] += voice.gain * Interpolated(clip, cursor.frame, 0, voice.loop);
            stereo[2 * i + 1] += voice.gain * Interpolated(clip, cursor.frame, right, voice.loop);
            cursor.frame += step;
        }
    }
    // Clamping waits until all voices are summed, so opposite peaks can still cancel.
    for (float& sample : stereo)
        sample = std::clamp(sample, -1.0f, 1.0f);
}

} // namespace eng::detail
