/*
 * Converts between WAV bytes and AudioClip, whose samples are interleaved floats. Decoding walks
 * the chunks, remembers the format and the sample data, and converts only once both are known. The
 * two loaders fetch bytes from a resource or a file, pass them to the decoder and prefix any error
 * with the path. Failures come back as text in a WavResult with a null clip. Encoding writes a
 * header and one data chunk as 16-bit integers or 32-bit floats.
 */
#include "engine/audio/WavCodec.hpp"

#include "engine/scenes/Resources.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

namespace eng {
namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// WAV numbers are little-endian; assembling them byte by byte works on any host byte order and at
// unaligned addresses.
std::uint16_t U16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
// Compares exactly four bytes, so the caller must have that many left; the trailing space in "fmt
// " counts.
bool Tag(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

struct Format {
    std::uint16_t code = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

WavResult Fail(std::string error) {
    return WavResult{nullptr, std::move(error)};
}

// Returns an error text, or nullopt when the format can be decoded. Passing means at least one
// channel and a supported whole-byte sample width, which DecodeWav relies on for its divisions.
std::optional<std::string> ReadFormat(std::span<const std::uint8_t> chunk, Format& format) {
    if (chunk.size() < 16) return "fmt chunk too short";
    const std::uint8_t* p = chunk.data();
    format.code = U16(p);
    format.channels = U16(p + 2);
    format.sampleRate = U32(p + 4);
    // Bytes 8 to 11 hold the byte rate, which is skipped because it follows from the other fields.
    format.blockAlign = U16(p + 12);
    format.bits = U16(p + 14);
    if (format.code == FORMAT_EXTENSIBLE) {
        if (chunk.size() < 40) return "extensible fmt chunk too short";
        format.code = U16(p + 24); // the sub-format GUID starts with the plain format code
    }
    if (format.code != FORMAT_PCM && format.code != FORMAT_FLOAT)
        return "unsupported sample format " + std::to_string(format.code);
    const bool pcmBits = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    const bool floatBits = format.bits == 32 || format.bits == 64;
    if ((format.code == FORMAT_PCM && !pcmBits) || (format.code == FORMAT_FLOAT && !floatBits))
        return "unsupported bit depth " + std::to_string(format.bits);
    if (format.channels < 1 || format.channels > AudioClip::MAX_CHANNELS)
        return "unsupported channel count " + std::to_string(format.channels);
    if (format.sampleRate < 1 || format.sampleRate > std::uint32_t(AudioClip::MAX_SAMPLE_RATE))
        return "unsupported sample rate " + std::to_string(format.sampleRate);
    // Requires tightly packed samples, as the decoder steps by sample width alone: 24-bit stereo
    // must have blocks of 6 bytes. It also rules out a block size of zero.
    if (format.blockAlign != format.channels * format.bits / 8) return "block size does not match the format";
    return std::nullopt;
}

float DecodeSample(const std::uint8_t* p, const Format& format) {
    if (format.code == FORMAT_FLOAT) {
        // Float samples keep their stored value, even outside [-1, 1].
        if (format.bits == 32) return std::bit_cast<float>(U32(p));
        const std::uint64_t raw = std::uint64_t(U32(p)) | (std::uint64_t(U32(p + 4)) << 32);
        return static_cast<float>(std::bit_cast<double>(raw));
    }
    switch (format.bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255 becomes
        // about 0.992.
        return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
        return float(std::int16_t(U16(p))) / 32768.0f;
    case 24: {
        std::int32_t value = std::int32_t(p[0] | (p[1] << 8) | (p[2] << 16));
        // Extends the sign from bit 23: the bytes FF FF FF read as 16777215, and subtracting
        // 16777216 gives -1.
        if (value & 0x800000) value -= 0x1000000;
        return float(value) / 8388608.0f;
    }
    default:
        // Divides in double because a float cannot hold every 32-bit integer; rounding happens
        // once, at the end.
        return float(double(std::int32_t(U32(p))) / 2147483648.0);
    }
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t((value >> shift) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

WavResult DecodeWav(std::span<const std::uint8_t> bytes, std::string name) {
    // The header is "RIFF", a size and "WAVE", four bytes each. The stored size is not used; the
    // real buffer length sets the limits.
    if (bytes.size() < 12) return Fail("too short for a RIFF header");
    if (!Tag(bytes.data(), "RIFF") || !Tag(bytes.data() + 8, "WAVE")) return Fail("not a RIFF/WAVE file");

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* header = bytes.data() + at;
        const std::size_t size = U32(header + 4);
        const std::size_t body = at + 8;
        // Subtracting from the buffer length cannot wrap, since the loop condition keeps body
        // within it; adding size to body could.
        const bool fits = size <= bytes.size() - body;
        if (Tag(header, "fmt ")) {
            if (!fits) return Fail("fmt chunk runs past the end");
            Format read;
            if (auto error = ReadFormat(bytes.subspan(body, size), read)) return Fail(*error);
            // Chunks may come in either order, and if one is repeated the last one counts.
            format = read;
        } else if (Tag(header, "data")) {
            if (!fits) return Fail("data chunk runs past the end");
            data = bytes.subspan(body, size);
        } else if (!fits) {
            break; // a damaged trailing chunk we would skip anyway
        }
        at = body + size + (size & 1); // chunks are padded to an even size
        // Stops if the addition wrapped around, so the walk only moves forward.
        if (at < body) break;
    }
    if (!format) return Fail("no fmt chunk");
    if (!data) return Fail("no data chunk");

    // Whole frames only: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
    // dropped.
    const std::size_t frames = data->size() / std::size_t(format->blockAlign);
    const std::size_t width = std::size_t(format->bits / 8);
    std::vector<float> samples(frames * std::size_t(format->channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = DecodeSample(data->data() + i * width, *format);
    auto clip = AudioClip::FromSamples(std::move(name), int(format->sampleRate), format->channels,
                                       std::move(samples));
    if (!clip) return Fail("impossible clip shape");
    return WavResult{std::move(clip), {}};
}

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip, WavSampleFormat format) {
    const bool isFloat = format == WavSampleFormat::Float32;
    const std::uint16_t bits = isFloat ? 32 : 16;
    const std::uint16_t channels = std::uint16_t(clip.Channels());
    const std::uint16_t blockAlign = std::uint16_t(channels * bits / 8);
    const std::uint32_t dataBytes = std::uint32_t(clip.Samples().size() * (bits / 8));
    // The float format carries an extra 2-byte extension size after the 16 common bytes.
    const std::uint32_t fmtBytes = isFloat ? 18 : 16;

    std::vector<std::uint8_t> out;
    out.reserve(28 + fmtBytes + dataBytes);
    PutTag(out, "RIFF");
    // Counts everything after this field. For 100 mono 16-bit frames the data takes 200 bytes,
    // this size is 236 and the whole file is 244 bytes.
    Put32(out, 4 + 8 + fmtBytes + 8 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, fmtBytes);
    Put16(out, isFloat ? FORMAT_FLOAT : FORMAT_PCM);
    Put16(out, channels);
    Put32(out, std::uint32_t(clip.SampleRate()));
    Put32(out, std::uint32_t(clip.SampleRate()) * blockAlign);
    Put16(out, blockAlign);
    Put16(out, bits);
    // The extension size: no further format bytes follow.
    if (isFloat) Put16(out, 0);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float sample : clip.Samples()) {
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        if (isFloat) {
            // Writes the unclamped sample, so float files keep peaks beyond full scale.
            Put32(out, std::bit_cast<std::uint32_t>(sample));
        } else {
            // Clamping first keeps the product within 16 bits. Full scale becomes 32767, which the
            // decoder divides by 32768, so 1.0 reads back as about 0.99997.
            Put16(out, std::uint16_t(std::int16_t(std::lround(clamped * 32767.0f))));
        }
    }
    return out;
}

WavResult LoadWavResource(std::string_view path) {
    auto bytes = Resources::LoadBytes(path);
    if (!bytes) return Fail("no resource " + std::string(path));
    // The clip is named after the full resource path, while LoadWavFile uses the file name without
    // its extension.
    WavResult result = DecodeWav(*bytes, std::string(path));
    if (!result) result.error = std::string(path) + ": " + result.error;
    return result;
}

WavResult LoadWavFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail("cannot open " + path.string());
    // The extra parentheses around the first iterator stop this line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WavResult result = DecodeWav(bytes, path.stem().string());
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

} // namespace eng
