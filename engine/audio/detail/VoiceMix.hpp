// What the audio system hands to a sound device each frame (the voices with their gains and rates), and
// the renderer that turns it into stereo float samples on the device's own clock. Internal to eng_audio.
#pragma once

#include "engine/audio/AudioClip.hpp"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace eng::detail {

struct VoiceState {
    std::uint64_t id = 0;
    AudioClipPtr clip;
    double time = 0.0; // seconds into the clip at the start of the frame
    double rate = 1.0; // clip seconds per real second (pitch, times the time scale for scaled sources)
    float gain = 1.0f; // source and mixer volume together
    bool loop = false;
    bool audible = true; // false while a delayed start is still waiting
};

// Shared by the audio system (writer, main thread) and a device callback (reader, audio thread).
struct OutputFeed {
    std::mutex mutex;
    std::vector<VoiceState> voices;
    std::uint64_t serial = 0; // bumped on every publish
};

class VoiceRenderer {
public:
    // Positions that drift further than this from the frame's published time are snapped back.
    static constexpr double RESYNC_SECONDS = 0.15;

    explicit VoiceRenderer(int deviceRate) : m_deviceRate(deviceRate > 0 ? deviceRate : 48000) {}

    // Takes the frame's voices: known ones keep their position unless it drifted too far, new ones start
    // at their published time, missing ones stop.
    void Update(const std::vector<VoiceState>& voices);
    // Overwrites `stereo` (interleaved left/right) with the mix, clamped to [-1, 1]. Mono clips go to
    // both sides; clips with more channels contribute their first two.
    void Render(std::span<float> stereo);
    [[nodiscard]] std::size_t ActiveVoices() const noexcept { return m_cursors.size(); }

private:
    struct Cursor {
        VoiceState state;
        double frame = 0.0; // position in clip frames
        bool done = false;
    };
    int m_deviceRate;
    std::vector<Cursor> m_cursors;
};

} // namespace eng::detail
