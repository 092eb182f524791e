// The audio system (engine service): every playing voice, advanced once per frame by the frame time,
// heard through an AudioOutput when one is attached, plus a log of plays for tests. Needs eng_core.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Mixer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioSource;
namespace detail {
struct OutputFeed;
}

enum class AudioPlayKind { Play, OneShot, AtPoint };

// One entry of the play log.
struct AudioPlayRecord {
    AudioPlayKind kind = AudioPlayKind::Play;
    std::string clip;   // the clip's name
    std::string source; // the source's object name; empty for fire-and-forget sounds
    std::string group;  // the mixer group's name, empty when unrouted
    float volume = 1.0f;
    float pitch = 1.0f;
    double delaySeconds = 0.0;
    bool loop = false;
    glm::vec3 position{0.0f}; // the source's world position, or the point
    std::uint64_t frame = 0;  // Time::FrameCount() at the call
};

// Voices are a source's clip, its one-shots, and fire-and-forget sounds. A voice starts advancing with
// the frame after it was started, so a clip of length L played now reads as finished in the first frame
// whose accumulated time reaches L. Without an output everything plays silently on the same clock.
class AudioSystem final : public EngineService {
public:
    // How close to the end counts as the end, against float frame times.
    static constexpr double END_EPSILON = 1e-6;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's system (made on first use); Find does not make it. Get needs an engine.
    [[nodiscard]] static AudioSystem& Get();
    [[nodiscard]] static AudioSystem* Find() noexcept;

    // Fire-and-forget: plays `clip` once at `position` on unscaled time, routed to `group` (unrouted by
    // default, so snapshots do not touch it). The position is recorded; there is no distance falloff.
    // Nothing without a clip or an engine.
    static void PlayAt(const AudioClipPtr& clip, glm::vec3 position, float volume = 1.0f,
                       const MixerGroup& group = {});

    // Every play since the last ResetAllStatics (or ClearPlayLog), oldest first.
    [[nodiscard]] static std::vector<AudioPlayRecord> PlayLog();
    static void ClearPlayLog();

    // Voices playing or waiting for a delayed start.
    [[nodiscard]] int VoiceCount() const noexcept { return int(m_voices.size()); }

    // An output device reads the frame's voices from here (see AudioOutput).
    void AttachFeed(const std::shared_ptr<detail::OutputFeed>& feed) { m_feed = feed; }

private:
    friend class AudioSource;

    struct Voice {
        std::uint64_t id = 0;
        AudioClipPtr clip;
        Handle<AudioSource> source; // empty for fire-and-forget voices
        bool fromSource = false;
        bool main = false;   // the source's own clip (not a one-shot)
        float volume = 1.0f; // one-shot scale, or the fire-and-forget volume
        float pitch = 1.0f;  // fire-and-forget only; source voices read their source
        MixerGroup group;    // fire-and-forget only
        double delay = 0.0;
        double time = 0.0;
        std::uint64_t startFrame = 0;
    };

    std::uint64_t StartSourceVoice(AudioSource& source, AudioClipPtr clip, bool main, float volume,
                                   double delay);
    void StopSourceVoices(const AudioSource& source);
    void StopVoice(std::uint64_t id);
    [[nodiscard]] Voice* FindVoice(std::uint64_t id) noexcept;
    [[nodiscard]] const Voice* FindVoice(std::uint64_t id) const noexcept;
    static void Record(AudioPlayRecord record);

    void Advance();
    void Publish();

    Engine* m_engine;
    SystemId m_system = 0;
    std::vector<Voice> m_voices;
    std::uint64_t m_nextVoice = 1;
    std::weak_ptr<detail::OutputFeed> m_feed;
};

} // namespace eng
