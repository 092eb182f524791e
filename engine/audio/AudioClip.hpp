// A sound held in memory: interleaved float PCM frames with a sample rate and channel count. Clips are
// shared, immutable assets (AudioClipPtr); they come from WAV files (WavCodec) or are generated
// (ClipSynth). Standard library only.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
    struct Token {};

public:
    static constexpr int MAX_CHANNELS = 8;
    static constexpr int MAX_SAMPLE_RATE = 384000;

    // `samples` holds frames * channels values, channel by channel within each frame. Non-finite values
    // read as silence. Null when the shape is impossible (no channels, a rate outside 1..MAX_SAMPLE_RATE,
    // or a sample count that is not a whole number of frames).
    [[nodiscard]] static AudioClipPtr FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<float> samples);

    AudioClip(Token, std::string name, int sampleRate, int channels, std::vector<float> samples);

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] int SampleRate() const noexcept { return m_sampleRate; }
    [[nodiscard]] int Channels() const noexcept { return m_channels; }
    [[nodiscard]] std::size_t Frames() const noexcept { return m_samples.size() / std::size_t(m_channels); }
    // Seconds at pitch 1.
    [[nodiscard]] double Length() const noexcept { return double(Frames()) / m_sampleRate; }
    [[nodiscard]] std::span<const float> Samples() const noexcept { return m_samples; }
    // One value; 0 outside the clip.
    [[nodiscard]] float Sample(std::size_t frame, int channel) const noexcept;

private:
    std::string m_name;
    int m_sampleRate;
    int m_channels;
    std::vector<float> m_samples;
};

} // namespace eng
