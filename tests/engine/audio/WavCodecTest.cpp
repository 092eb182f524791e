/*
 * Checks the WAV encoder and decoder against each other and against files built byte by byte, then
 * the synthesised clips that the codec tests also use as input. Round trips go from clip to bytes
 * to clip, directly, through a resource override and through a file on disk. The handmade files
 * cover layouts and defects that a round trip through the encoder does not reach. A decode result
 * converts to true when it holds a clip and otherwise carries an error text, so tests check it
 * before touching the clip.
 */
#include "engine/audio/WavCodec.hpp"

#include "engine/audio/ClipSynth.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace eng {
namespace {

// A stereo clip with distinct channels: a tone on the left, noise on the right.
AudioClipPtr StereoClip() {
    const AudioClipPtr tone =
        GenerateTone("tone", ToneSpec{.frequency = 330.0f, .seconds = 0.1, .sampleRate = 22050});
    // Same length and rate as the tone, 2205 frames each, so the loop below can index both clips
    // by the tone's frame count.
    const AudioClipPtr noise = GenerateNoiseBurst("noise", NoiseSpec{.seconds = 0.1, .sampleRate = 22050});
    std::vector<float> samples;
    for (std::size_t i = 0; i < tone->Frames(); ++i) {
        // Samples are interleaved, left then right. Since the channels differ, a codec that
        // swapped or merged them would fail the comparison.
        samples.push_back(tone->Sample(i, 0));
        samples.push_back(noise->Sample(i, 0));
    }
    return AudioClip::FromSamples("stereo", 22050, 2, std::move(samples));
}

void ExpectSameSound(const AudioClip& actual, const AudioClip& expected, float tolerance) {
    // The shapes must match before the loop may index both sample arrays. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(actual.SampleRate(), expected.SampleRate());
    ASSERT_EQ(actual.Channels(), expected.Channels());
    ASSERT_EQ(actual.Frames(), expected.Frames());
    for (std::size_t i = 0; i < expected.Samples().size(); ++i)
        ASSERT_NEAR(actual.Samples()[i], expected.Samples()[i], tolerance) << "sample " << i;
}

TEST(WavCodecTest, GeneratedClipsSurviveARoundTrip) {
    const AudioClipPtr clip = StereoClip();
    ASSERT_TRUE(clip);
    const struct {
        // 16-bit samples may be off by one quantisation step after rounding, while 32-bit floats
        // must come back unchanged.
        WavSampleFormat format;
        float tolerance;
    } cases[] = {{WavSampleFormat::Pcm16, 1.0f / 32767.0f}, {WavSampleFormat::Float32, 0.0f}};
    for (const auto& c : cases) {
        const WavResult result = DecodeWav(EncodeWav(*clip, c.format), "back");
        ASSERT_TRUE(result) << result.error;
        // The name comes from the argument to DecodeWav, not from the encoded bytes or the
        // original clip.
        EXPECT_EQ(result.clip->Name(), "back");
        ExpectSameSound(*result.clip, *clip, c.tolerance);
    }
}

TEST(WavCodecTest, LoadsFromTheAssetsAndFromFiles) {
    const AudioClipPtr clip = GenerateSweep("sweep", SweepSpec{.seconds = 0.05});
    // The override is registered with the file extension but loaded without it, and the loaded
    // clip is named by the path as it was asked for.
    Resources::SetOverride("Sounds/Sweep.wav", EncodeWav(*clip));
    const WavResult fromAssets = LoadWavResource("Sounds/Sweep");
    ASSERT_TRUE(fromAssets) << fromAssets.error;
    EXPECT_EQ(fromAssets.clip->Name(), "Sounds/Sweep");
    EXPECT_DOUBLE_EQ(fromAssets.clip->Length(), clip->Length());
    EXPECT_FALSE(LoadWavResource("Sounds/Missing"));

    const auto path = std::filesystem::path(testing::TempDir()) / "sweep.wav";
    {
        const auto bytes = EncodeWav(*clip, WavSampleFormat::Float32);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before LoadWavFile opens the same path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    const WavResult fromFile = LoadWavFile(path);
    ASSERT_TRUE(fromFile) << fromFile.error;
    ExpectSameSound(*fromFile.clip, *clip, 0.0f);
    std::filesystem::remove(path);
    // This is a plain TEST with no fixture teardown, so the static state is reset here to keep the
    // override from later tests.
    ResetAllStatics();
}

// A file of one frame per given sample, in a format of our choosing.
std::vector<std::uint8_t> Wav(std::uint16_t code, std::uint16_t bits, std::vector<std::uint8_t> data,
                              bool extensible = false, std::uint16_t channels = 1) {
    std::vector<std::uint8_t> out;
    // WAV numbers are little-endian: the low byte goes first. put32 builds on this by writing the
    // low half first, so 8000 (0x1F40) becomes 40 1F 00 00.
    auto put16 = [&](std::uint16_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto put32 = [&](std::uint32_t v) { put16(std::uint16_t(v)), put16(std::uint16_t(v >> 16)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // Bytes per frame over all channels, for example 1 * 24 / 8 = 3.
    const std::uint16_t block = std::uint16_t(channels * bits / 8);
    tag("RIFF");
    put32(0); // many writers leave it wrong; readers must not care
    tag("WAVE");
    tag("LIST"); // an unknown chunk of odd size, padded
    // The size counts three bytes but four are written: chunks start on even offsets and the
    // padding byte is not part of the size. A reader that skips exactly three bytes would miss the
    // next tag.
    put32(3);
    out.insert(out.end(), {1, 2, 3, 0});
    tag("fmt ");
    // The extensible form adds 24 bytes to the basic 16: a 2-byte length and the 22 bytes it
    // announces.
    put32(extensible ? 40 : 16);
    // 0xFFFE says that the real format code is stored in the extension, at the start of its
    // 16-byte subformat field.
    put16(extensible ? 0xFFFE : code);
    put16(channels);
    put32(8000);
    put32(8000u * block);
    put16(block);
    put16(bits);
    if (extensible) {
        put16(22);
        put16(bits);
        put32(0);
        put16(code);
        // The rest of the subformat is left as zeros, so a reader has to accept it on the code in
        // the first two bytes alone.
        out.insert(out.end(), 14, 0);
    }
    tag("data");
    // The size is the exact byte count, even if it is no whole number of frames; the partial-frame
    // case depends on that.
    put32(std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavCodecTest, ReadsEveryIntegerAndFloatLayout) {
    // Integer samples are divided by half their range. 8-bit data is unsigned around 128, so 192
    // gives 64 / 128 = 0.5; wider data is signed, so 0x4000 in 16 bits gives 16384 / 32768 = 0.5.
    // In the last case three bytes make one 16-bit frame, and the byte left over is ignored.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<float> expected;
    } cases[] = {
        {"pcm8", Wav(1, 8, {0, 128, 192}), {-1.0f, 0.0f, 0.5f}},
        {"pcm16", Wav(1, 16, {0x00, 0x80, 0x00, 0x40}), {-1.0f, 0.5f}},
        {"pcm24", Wav(1, 24, {0x00, 0x00, 0xC0, 0x00, 0x00, 0x40}), {-0.5f, 0.5f}},
        {"pcm32", Wav(1, 32, {0x00, 0x00, 0x00, 0x40}), {0.5f}},
        {"float64", Wav(3, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}), {-0.5f}},
        {"extensibleFloat", Wav(3, 32, {0x00, 0x00, 0x00, 0x3F}, true), {0.5f}},
        {"partialFrameDropped", Wav(1, 16, {0x00, 0x40, 0x00}), {0.5f}},
    };
    for (const auto& c : cases) {
        const WavResult result = DecodeWav(c.file, c.name);
        ASSERT_TRUE(result) << c.name << ": " << result.error;
        EXPECT_EQ(result.clip->SampleRate(), 8000) << c.name;
        ASSERT_EQ(result.clip->Samples().size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(result.clip->Samples()[i], c.expected[i]) << c.name << " sample " << i;
    }
}

TEST(WavCodecTest, MalformedFilesAreRejectedWithAReason) {
    const std::vector<std::uint8_t> good = Wav(1, 16, {0, 0, 0, 0});
    // Overwrites bytes in place and keeps the length, so a case breaks the chosen field without
    // shifting the others.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + long(at));
        return copy;
    };
    // 12 bytes of RIFF header, 12 of LIST and the 8-byte fmt header come first. The 16-byte body
    // ends at 48, followed by 8 bytes of data header and 4 of samples, 60 in total. Cutting 12
    // bytes therefore removes the data chunk whole, and size - 8 addresses its length field.
    const std::size_t fmt = 32; // the fmt chunk's body, after the RIFF header and the padded LIST chunk
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"notRiff", patched(0, {'R', 'I', 'F', 'X'})},
        {"notWave", patched(8, {'A', 'V', 'I', ' '})},
        {"noData", std::vector<std::uint8_t>(good.begin(), good.end() - 12)},
        {"noFmt", patched(fmt - 8, {'f', 'm', 't', 'x'})},
        {"compressed", patched(fmt, {2, 0})},
        {"noChannels", patched(fmt + 2, {0, 0})},
        {"tooManyChannels", patched(fmt + 2, {9, 0})},
        {"zeroRate", patched(fmt + 4, {0, 0, 0, 0})},
        {"oddBits", patched(fmt + 14, {12, 0})},
        {"blockMismatch", patched(fmt + 12, {3, 0})},
        {"dataPastTheEnd", patched(good.size() - 8, {0xFF, 0xFF, 0, 0})},
        {"fmtTooShort", patched(fmt - 4, {8, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        const WavResult result = DecodeWav(c.file, c.name);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

TEST(WavCodecTest, EveryTruncationIsHandled) {
    // The temporary clip lives until the end of this statement, and the encoded bytes are an
    // independent vector.
    const auto bytes = EncodeWav(*StereoClip());
    // These sizes stop inside or just after the headers. The results are ignored because only the
    // reads matter.
    for (std::size_t size = 0; size < 64; ++size)
        (void)DecodeWav(std::span(bytes.data(), size), "cut"); // must not read past the end
    // One missing byte is an error here, unlike the leftover byte of a partial frame, because the
    // chunk promises more than the file holds.
    const WavResult cut = DecodeWav(std::span(bytes.data(), bytes.size() - 1), "cut");
    EXPECT_FALSE(cut) << "a data chunk longer than the file";
}

TEST(ClipSynthTest, GeneratorsMakeTheAskedLengthAndLevel) {
    const AudioClipPtr tone =
        GenerateTone("beep", ToneSpec{.frequency = 100.0f, .seconds = 0.5, .amplitude = 0.25f});
    ASSERT_TRUE(tone);
    // 0.5 s at the default sample rate of 44100.
    EXPECT_EQ(tone->Frames(), 22050u);
    EXPECT_DOUBLE_EQ(tone->Length(), 0.5);
    float peak = 0.0f;
    int crossings = 0;
    for (std::size_t i = 1; i < tone->Frames(); ++i) {
        peak = std::max(peak, std::abs(tone->Sample(i, 0)));
        // Adds 1 when the sign changes between neighbours. 100 Hz for 0.5 s is 50 cycles, so about
        // 100 changes; the tolerance allows for the ends.
        crossings += (tone->Sample(i - 1, 0) < 0.0f) != (tone->Sample(i, 0) < 0.0f);
    }
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
    EXPECT_NEAR(crossings, 100, 2) << "two crossings per cycle";

    const NoiseSpec noise{.seconds = 0.05, .seed = 7};
    const AudioClipPtr a = GenerateNoiseBurst("a", noise);
    const AudioClipPtr b = GenerateNoiseBurst("b", noise);
    const AudioClipPtr c = GenerateNoiseBurst("c", NoiseSpec{.seconds = 0.05, .seed = 8});
    // The same seed gives the same noise whatever the clip's name. The three-iterator form of
    // equal needs equal lengths, which the shared duration provides.
    EXPECT_TRUE(std::equal(a->Samples().begin(), a->Samples().end(), b->Samples().begin()));
    EXPECT_FALSE(std::equal(a->Samples().begin(), a->Samples().end(), c->Samples().begin()));
    // Two silent clips would also compare equal, so make sure that there is some sound.
    EXPECT_GT(std::abs(a->Sample(1, 0)) + std::abs(a->Sample(2, 0)), 0.0f);

    const AudioClipPtr sweep =
        GenerateSweep("up", SweepSpec{.fromFrequency = 100.0f, .toFrequency = 1000.0f});
    auto crossingsIn = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            n += (sweep->Sample(i - 1, 0) < 0.0f) != (sweep->Sample(i, 0) < 0.0f);
        return n;
    };
    // Both windows span a tenth of the clip, so their crossing counts compare directly as pitch. A
    // constant tone would give about equal counts.
    const std::size_t tenth = sweep->Frames() / 10;
    EXPECT_GT(crossingsIn(9 * tenth, 10 * tenth), 3 * crossingsIn(tenth, 2 * tenth)) << "rises in pitch";

    EXPECT_FALSE(GenerateTone("bad", ToneSpec{.frequency = 0.0f}));
    EXPECT_FALSE(GenerateTone("bad", ToneSpec{.seconds = -1.0}));
    EXPECT_FALSE(GenerateNoiseBurst("bad", NoiseSpec{.seconds = std::nan("")}));
    EXPECT_FALSE(GenerateSweep("bad", SweepSpec{.sampleRate = 0}));
    // Three samples cannot be split into whole stereo frames, so no clip is made.
    EXPECT_FALSE(AudioClip::FromSamples("bad", 44100, 2, {0.0f, 0.0f, 0.0f}));
}

} // namespace
} // namespace eng
