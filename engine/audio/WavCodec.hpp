// WAV files to clips and back: RIFF/WAVE with integer PCM (8, 16, 24 or 32 bits), IEEE float (32 or 64
// bits) or their extensible form. Loads from the assets folder through eng::Resources or from any file.
// Needs AudioClip and eng_scenes (Resources).
#pragma once

#include "engine/audio/AudioClip.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct WavResult {
    AudioClipPtr clip; // null on failure
    std::string error; // why it failed
    explicit operator bool() const noexcept { return clip != nullptr; }
};

// Chunks may come in any order; unknown ones are skipped. Rejected: a missing or truncated header, fmt or
// data chunk, a format we do not read, an impossible shape, or a data chunk that claims more bytes than
// the file holds. A trailing partial frame is dropped.
[[nodiscard]] WavResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name);

enum class WavSampleFormat { Pcm16, Float32 };
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(const AudioClip& clip,
                                                  WavSampleFormat format = WavSampleFormat::Pcm16);

// "Sounds/Click" finds "assets/Sounds/Click.wav" (or an override set on Resources). The clip is named after
// the path.
[[nodiscard]] WavResult LoadWavResource(std::string_view path);
[[nodiscard]] WavResult LoadWavFile(const std::filesystem::path& path);

} // namespace eng
