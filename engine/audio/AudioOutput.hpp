// Sound out of the machine's audio device: mixes the audio system's voices into an SDL2 stereo float
// stream on the device's thread. Only the window host opens one; in tests and headless runs there is
// none and the audio system plays silently on the same clock. Needs eng_core; links SDL2 privately.
#pragma once

#include <cstdint>
#include <memory>

namespace eng {

class Engine;

struct AudioOutputOptions {
    int sampleRate = 48000;
    // Device buffer in frames (a power of two): latency against the risk of underruns.
    int bufferFrames = 1024;
};

class AudioOutput {
public:
    // Opens the default device and feeds it from `engine`'s audio system. Null (logged) when the machine
    // has no usable device. Either may outlive the other; close the output before SDL shuts down.
    [[nodiscard]] static std::unique_ptr<AudioOutput> Open(Engine& engine,
                                                           const AudioOutputOptions& options = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    [[nodiscard]] int SampleRate() const noexcept;
    // Frames the device has pulled so far.
    [[nodiscard]] std::uint64_t FramesRendered() const noexcept;
    // A paused device plays silence and pulls nothing (the game is held); it starts playing when opened.
    void SetPaused(bool paused);

private:
    struct Impl;
    explicit AudioOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
