/*
 * Opens an SDL audio device whose callback pulls stereo frames out of a VoiceRenderer. The audio
 * system puts voice lists into a shared OutputFeed under its mutex and raises a serial; the
 * callback hands a new list to the renderer, then mixes. Open must have the renderer in place
 * before it unpauses the device, and the destructor must close the device before Impl is freed.
 */
#include "engine/audio/AudioOutput.hpp"

#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/detail/VoiceMix.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <SDL.h>

#include <atomic>
#include <span>
#include <string>

namespace eng {

// The callback holds a raw pointer to this, so it must keep one heap address until the device is
// closed; moving the unique_ptr leaves it in place.
struct AudioOutput::Impl {
    std::shared_ptr<detail::OutputFeed> feed = std::make_shared<detail::OutputFeed>();
    SDL_AudioDeviceID device = 0;
    int sampleRate = 0;
    std::uint64_t seenSerial = 0;
    std::unique_ptr<detail::VoiceRenderer> renderer;
    std::atomic<std::uint64_t> framesRendered{0};

    // On the device's thread.
    void Fill(std::span<float> stereo) {
        {
            // Held only for the handover, so the game side never waits for a whole buffer to be
            // mixed.
            std::lock_guard lock(feed->mutex);
            if (feed->serial != seenSerial) {
                seenSerial = feed->serial;
                renderer->Update(feed->voices);
            }
        }
        renderer->Render(stereo);
        // The span counts floats, two per frame: 2048 floats are 1024 frames. Relaxed order is
        // enough for a counter that guards no other data.
        framesRendered.fetch_add(stereo.size() / 2, std::memory_order_relaxed);
    }

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* impl = static_cast<Impl*>(user);
        impl->Fill(std::span(reinterpret_cast<float*>(stream), std::size_t(bytes) / sizeof(float)));
    }
};

std::unique_ptr<AudioOutput> AudioOutput::Open(Engine& engine, const AudioOutputOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(LogLevel::Warning, "audio", std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec wanted{};
    wanted.freq = options.sampleRate > 0 ? options.sampleRate : 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    // SDL takes a 16-bit count, so anything outside 1..32768 falls back to 1024.
    wanted.samples =
        Uint16(options.bufferFrames > 0 && options.bufferFrames <= 32768 ? options.bufferFrames : 1024);
    wanted.callback = &Impl::Callback;
    wanted.userdata = impl.get();
    SDL_AudioSpec got{};
    // The format and channel count stay ours (SDL converts); only the rate may change.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (impl->device == 0) {
        Log(LogLevel::Warning, "audio", std::string("no audio device: ") + SDL_GetError());
        // Balances the SDL_InitSubSystem call above, which SDL counts per subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    impl->sampleRate = got.freq;
    // Uses the rate the device really got, or clips would play at the wrong speed.
    impl->renderer = std::make_unique<detail::VoiceRenderer>(got.freq);
    engine.Service<AudioSystem>().AttachFeed(impl->feed);
    // SDL opens devices paused, so no callback could run before the renderer existed.
    SDL_PauseAudioDevice(impl->device, 0);
    return std::unique_ptr<AudioOutput>(new AudioOutput(std::move(impl)));
}

AudioOutput::AudioOutput(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

AudioOutput::~AudioOutput() {
    // Closing waits for a running callback, so the renderer is idle once it returns.
    SDL_CloseAudioDevice(m_impl->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::SetPaused(bool paused) {
    SDL_PauseAudioDevice(m_impl->device, paused ? 1 : 0);
}

int AudioOutput::SampleRate() const noexcept {
    return m_impl->sampleRate;
}

std::uint64_t AudioOutput::FramesRendered() const noexcept {
    return m_impl->framesRendered.load(std::memory_order_relaxed);
}

} // namespace eng
