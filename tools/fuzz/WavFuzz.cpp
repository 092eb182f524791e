// WAV bytes as a sound resource: nothing may crash, and a clip that decodes writes (as 32-bit float) to
// a file that decodes to the same samples.
#include "engine/audio/WavCodec.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const eng::WavResult decoded = eng::DecodeWav(std::span<const uint8_t>(data, size), "fuzz");
    if (!decoded) return 0;
    const eng::AudioClip& clip = *decoded.clip;
    if (clip.Channels() <= 0 || clip.SampleRate() <= 0) std::abort();
    const std::vector<uint8_t> written = eng::EncodeWav(clip, eng::WavSampleFormat::Float32);
    const eng::WavResult again = eng::DecodeWav(written, "again");
    if (!again || again.clip->Channels() != clip.Channels() || again.clip->SampleRate() != clip.SampleRate())
        std::abort();
    const std::span<const float> a = clip.Samples();
    const std::span<const float> b = again.clip->Samples();
    // NaN samples compare unequal to themselves: compare the bits.
    if (a.size() != b.size() || !std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
            return std::memcmp(&x, &y, sizeof x) == 0;
        }))
        std::abort();
    return 0;
}
