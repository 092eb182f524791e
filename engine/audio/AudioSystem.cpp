/*
 * Keeps the list of playing voices, moves their clocks and hands snapshots to the audio output. In
 * PreUpdate, Advance ages voices and drops finished ones, then Publish copies the rest into the
 * attached feed. Clocks run on frame time, so voices end the same way with no feed attached.
 * Voices started by a source follow its current settings through a handle, while those from PlayAt
 * carry their own. Starts are also recorded in a process-wide play log with its own mutex.
 */
#include "engine/audio/AudioSystem.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/detail/VoiceMix.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace eng {
namespace {

struct PlayLogState {
    std::mutex mutex;
    std::vector<AudioPlayRecord> records;
};

PlayLogState& LogState() {
    static PlayLogState state;
    // Registered once, on the first use of the log; the lambda needs no capture because `state` is
    // static.
    static const ResetHookId hook = StaticRegistry::Register("eng.audio.PlayLog", [] {
        std::lock_guard lock(state.mutex);
        state.records.clear();
    });
    (void)hook;
    return state;
}

} // namespace

AudioSystem::AudioSystem(Engine& engine) : m_engine(&engine) {
    // Before the updates, so what scripts read this frame already includes this frame's time.
    m_system = engine.AddSystem(
        Phase::PreUpdate, "audio",
        [this] {
            Advance();
            Publish();
        },
        -100);
}

// The registered update captured `this`, so it must not outlive the system.
AudioSystem::~AudioSystem() {
    m_engine->RemoveSystem(m_system);
}

// Needs a current engine, which is why PlayAt tests for one first; Find is the variant that may
// return null.
AudioSystem& AudioSystem::Get() {
    return Engine::Current()->Service<AudioSystem>();
}

AudioSystem* AudioSystem::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<AudioSystem>() : nullptr;
}

void AudioSystem::PlayAt(const AudioClipPtr& clip, glm::vec3 position, float volume,
                         const MixerGroup& group) {
    if (!clip) return;
    if (!Engine::Current()) {
        Log(LogLevel::Warning, "audio", "play at a point without an engine: " + clip->Name());
        return;
    }
    AudioSystem& system = Get();
    Voice voice;
    voice.id = system.m_nextVoice++;
    voice.clip = clip;
    voice.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    voice.group = group;
    voice.startFrame = Time::FrameCount();
    system.m_voices.push_back(std::move(voice));

    AudioPlayRecord record;
    record.kind = AudioPlayKind::AtPoint;
    record.clip = clip->Name();
    record.group = group.Name();
    // Read back from the list because `voice` has been moved from.
    record.volume = system.m_voices.back().volume;
    record.position = position;
    Record(std::move(record));
}

std::vector<AudioPlayRecord> AudioSystem::PlayLog() {
    auto& state = LogState();
    std::lock_guard lock(state.mutex);
    return state.records;
}

void AudioSystem::ClearPlayLog() {
    auto& state = LogState();
    std::lock_guard lock(state.mutex);
    state.records.clear();
}

void AudioSystem::Record(AudioPlayRecord record) {
    record.frame = Time::FrameCount();
    auto& state = LogState();
    std::lock_guard lock(state.mutex);
    state.records.push_back(std::move(record));
}

std::uint64_t AudioSystem::StartSourceVoice(AudioSource& source, AudioClipPtr clip, bool main, float volume,
                                            double delay) {
    Voice voice;
    // Ids count upwards, so a stale id held by a source does not match a later voice. Sources use
    // 0 for no voice.
    voice.id = m_nextVoice++;
    voice.clip = std::move(clip);
    voice.source = Handle<AudioSource>(source);
    voice.fromSource = true;
    voice.main = main;
    // Only the scale of this call is kept here. The log below gets the product at the start, so
    // volume 0.5 with scale 0.8 is recorded as 0.4.
    voice.volume = volume;
    voice.delay = delay;
    voice.startFrame = Time::FrameCount();

    AudioPlayRecord record;
    record.kind = main ? AudioPlayKind::Play : AudioPlayKind::OneShot;
    record.clip = voice.clip->Name();
    record.source = source.Owner().Name();
    record.group = source.OutputGroup().Name();
    record.volume = source.Volume() * volume;
    record.pitch = source.Pitch();
    record.delaySeconds = delay;
    record.loop = main && source.Loop();
    record.position = source.Owner().GetTransform().Position();
    Record(std::move(record));

    m_voices.push_back(std::move(voice));
    return m_voices.back().id;
}

void AudioSystem::StopSourceVoices(const AudioSource& source) {
    const detail::SlotId id = source.HandleId();
    // Matches the clip's voice and one-shots alike; voices from PlayAt have no source and stay.
    std::erase_if(m_voices, [id](const Voice& voice) { return voice.fromSource && voice.source.Id() == id; });
}

void AudioSystem::StopVoice(std::uint64_t id) {
    std::erase_if(m_voices, [id](const Voice& voice) { return voice.id == id; });
}

// The pointer goes into m_voices and is good only until a voice is started or removed, since
// either can move the elements.
AudioSystem::Voice* AudioSystem::FindVoice(std::uint64_t id) noexcept {
    for (Voice& voice : m_voices)
        if (voice.id == id) return &voice;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::FindVoice(std::uint64_t id) const noexcept {
    return const_cast<AudioSystem*>(this)->FindVoice(id);
}

void AudioSystem::Advance() {
    const std::uint64_t frame = Time::FrameCount();
    // The predicate moves each voice's clock as well as judging it; returning true drops the
    // voice.
    std::erase_if(m_voices, [frame](Voice& voice) {
        const AudioSource* source = voice.fromSource ? voice.source.Get() : nullptr;
        if (voice.fromSource && !source) return true; // its source is gone
        if (voice.startFrame >= frame) return false;  // started this frame: time runs from the next
        const bool unscaled = source ? source->UsesUnscaledTime() : true;
        const double pitch = source ? source->Pitch() : voice.pitch;
        const bool loop = source && voice.main && source->Loop();
        double dt = unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        if (voice.delay > 0.0) {
            // Time left over from the delay goes into the clip, so starts do not snap to frames: a
            // delay of 0.010 s in a 0.016 s frame plays the first 0.006 s.
            const double waited = std::min(voice.delay, dt);
            voice.delay -= waited;
            dt -= waited;
            if (voice.delay > END_EPSILON) return false;
            voice.delay = 0.0;
        }
        voice.time += dt * pitch;
        const double length = voice.clip->Length();
        if (voice.time + END_EPSILON < length) return false;
        // A clip of zero length ends even when looped, because fmod by zero below would give NaN.
        if (!loop || length <= 0.0) return true;
        // Keeps the overshoot so loops stay in time: 2.1 in a clip of length 2 becomes 0.1.
        voice.time = std::fmod(voice.time, length);
        // Rounding can leave the remainder just short of the length, which would count as the end
        // of another pass.
        if (voice.time + END_EPSILON >= length) voice.time = 0.0;
        return false;
    });
}

void AudioSystem::Publish() {
    // The feed is held weakly, so after the output is gone this simply stops publishing.
    auto feed = m_feed.lock();
    if (!feed) return;
    std::vector<detail::VoiceState> states;
    states.reserve(m_voices.size());
    for (const Voice& voice : m_voices) {
        const AudioSource* source = voice.fromSource ? voice.source.Get() : nullptr;
        if (voice.fromSource && !source) continue;
        detail::VoiceState state;
        state.id = voice.id;
        state.clip = voice.clip;
        state.time = voice.time;
        // Voices still waiting are sent too, marked as not yet audible.
        state.audible = voice.delay <= 0.0;
        if (source) {
            // The renderer runs between frames, so the time scale goes into its rate: pitch 1.5 at
            // time scale 0.5 gives 0.75.
            state.rate = source->Pitch() * (source->UsesUnscaledTime() ? 1.0 : Time::TimeScale());
            state.gain = source->Volume() * voice.volume * source->OutputGroup().EffectiveVolume();
            state.loop = voice.main && source->Loop();
        } else {
            state.rate = voice.pitch;
            state.gain = voice.volume * voice.group.EffectiveVolume();
        }
        states.push_back(std::move(state));
    }
    // The list is built before locking, so the device thread waits only for a move. The serial
    // must rise under the same lock, as the callback compares it to spot a new list.
    std::lock_guard lock(feed->mutex);
    feed->voices = std::move(states);
    ++feed->serial;
}

} // namespace eng
