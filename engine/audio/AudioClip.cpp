/*
 * Checks raw samples once and wraps them in a shared immutable clip. The checks in FromSamples let
 * Frames() divide by the channel count and Length() by the rate without testing for zero.
 */
#include "engine/audio/AudioClip.hpp"

#include <cmath>
#include <utility>

namespace eng {

AudioClipPtr AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                    std::vector<float> samples) {
    if (channels < 1 || channels > MAX_CHANNELS) return nullptr;
    if (sampleRate < 1 || sampleRate > MAX_SAMPLE_RATE) return nullptr;
    // Seven values in stereo would leave half a frame, so they are refused.
    if (samples.size() % std::size_t(channels) != 0) return nullptr;
    for (float& sample : samples) {
        if (!std::isfinite(sample)) sample = 0.0f;
    }
    return std::make_shared<const AudioClip>(Token{}, std::move(name), sampleRate, channels,
                                             std::move(samples));
}

AudioClip::AudioClip(Token, std::string name, int sampleRate, int channels, std::vector<float> samples)
    : m_name(std::move(name)), m_sampleRate(sampleRate), m_channels(channels), m_samples(std::move(samples)) {
}

float AudioClip::Sample(std::size_t frame, int channel) const noexcept {
    if (channel < 0 || channel >= m_channels || frame >= Frames()) return 0.0f;
    // Interleaved layout: frame 3, channel 1 of a stereo clip is index 3 * 2 + 1 = 7.
    return m_samples[frame * std::size_t(m_channels) + std::size_t(channel)];
}

} // namespace eng
