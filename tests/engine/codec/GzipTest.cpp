/*
 * Checks gzip packing and unpacking in memory. Inputs are compressed, then unpacked whole, cut
 * short, extended, damaged or held to an output limit. GzipDecompress returns an optional, and in
 * each refused case the tests expect it to be empty rather than hold partial output.
 */
#include "engine/codec/Gzip.hpp"

#include "tests/engine/codec/CodecTestSupport.hpp"

#include <gtest/gtest.h>

#include <random>

namespace eng {
namespace {

using test::Bytes;

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run;
// the cast keeps the low eight bits.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t& byte : out)
        byte = static_cast<uint8_t>(random());
    return out;
}

TEST(GzipTest, RoundTripsAsOneGzipMember) {
    const std::vector<uint8_t> cases[] = {
        {},
        Bytes("a"),
        Bytes(std::string(100000, 'x')),
        Noise(300000, 7), // incompressible, larger than the first output guess
    };
    for (const auto& data : cases) {
        const std::vector<uint8_t> packed = GzipCompress(data);
        // A gzip member has a header of at least 10 bytes and a trailer of 8, so even empty input
        // packs to 18 or more.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        const auto unpacked = GzipDecompress(packed);
        ASSERT_TRUE(unpacked) << data.size();
        EXPECT_EQ(*unpacked, data);
    }
}

// A round trip would still pass if packing and unpacking shared one mistake, so this reads a
// stream made by another program.
TEST(GzipTest, ReadsAStreamFromTheGzipTool) {
    // `gzip -9n` of the text below.
    const std::vector<uint8_t> stream = {
        0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xc9, 0x48, 0x55, 0x28, 0x2c,
        0xcd, 0x4c, 0xce, 0x56, 0x48, 0x2a, 0xca, 0x2f, 0xcf, 0x53, 0x48, 0xcb, 0xaf, 0x50, 0xc8, 0x2a,
        0xcd, 0x2d, 0x28, 0x56, 0xc8, 0x2f, 0x4b, 0x2d, 0x52, 0x28, 0x01, 0x4a, 0xe7, 0x24, 0x56, 0x55,
        0x2a, 0xa4, 0xe4, 0xa7, 0xeb, 0x28, 0x24, 0xa6, 0x27, 0x66, 0xe6, 0x29, 0x24, 0xe6, 0xa5, 0xa0,
        0xb3, 0xf4, 0xb8, 0x00, 0x2e, 0x46, 0xe3, 0x91, 0x48, 0x00, 0x00, 0x00};
    const auto text = GzipDecompress(stream);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()),
              "The quick brown fox jumps over the lazy dog, again and again and again.\n");
}

TEST(GzipTest, RejectsEveryTruncationAndTrailingBytes) {
    const std::vector<uint8_t> packed =
        GzipCompress(Bytes("some text that is long enough to deflate, deflate"));
    // Starts at 0, so empty input is refused too, and stops one byte short of the full stream.
    for (size_t size = 0; size < packed.size(); ++size)
        EXPECT_FALSE(GzipDecompress(std::span(packed.data(), size))) << size;
    std::vector<uint8_t> trailing = packed;
    trailing.push_back(0);
    EXPECT_FALSE(GzipDecompress(trailing));
}

TEST(GzipTest, RejectsDamagedStreams) {
    const std::vector<uint8_t> packed = GzipCompress(Bytes(std::string(5000, 'q') + "tail"));
    // Offset 12 lies past the 10-byte header. The trailer holds the CRC in its first four bytes
    // and the length in its last four, so size - 6 hits the first and size - 2 the second.
    const struct {
        const char* what;
        size_t offset;
    } cases[] = {
        {"magic", 0},
        {"method", 2},
        {"deflate data", 12},
        {"crc", packed.size() - 6},
        {"length", packed.size() - 2},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = packed;
        // XOR with a nonzero value is certain to change the byte.
        damaged[c.offset] ^= 0x5a;
        EXPECT_FALSE(GzipDecompress(damaged)) << c.what;
    }
    EXPECT_FALSE(GzipDecompress(Noise(4096, 3)));
    // A bare zlib stream is not gzip.
    EXPECT_FALSE(GzipDecompress(std::vector<uint8_t>{0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(GzipTest, OutputLimitStopsABomb) {
    // 8 MiB of zeros, which must pack to less than 64 KiB.
    const std::vector<uint8_t> zeros(size_t{8} << 20, 0);
    const std::vector<uint8_t> bomb = GzipCompress(zeros);
    ASSERT_LT(bomb.size(), 64u * 1024);
    EXPECT_FALSE(GzipDecompress(bomb, zeros.size() - 1));
    EXPECT_FALSE(GzipDecompress(bomb, 1 << 16));
    // The limit is inclusive: 8388608 bytes pass with a limit of 8388608 and fail with 8388607.
    const auto exact = GzipDecompress(bomb, zeros.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), zeros.size());
}

} // namespace
} // namespace eng
