/*
 * Exercises text packed as gzip inside Base64, in both directions. Text goes through the packer
 * and back, while hand-made payloads go only through the unpacker, to show how it treats byte
 * order marks, damage and line breaks.
 */
#include "kit/ZVCore/Utils/Compression.hpp"

#include "engine/codec/Gzip.hpp"
#include "engine/codec/Hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

std::string GzipBase64(const std::vector<uint8_t>& bytes) {
    return eng::Base64Encode(eng::GzipCompress(bytes));
}

TEST(Compression, RoundTripsUtf8Text) {
    std::string large;
    for (int i = 0; i < 5000; ++i)
        large += "{\"soldier\":" + std::to_string(i) + "}";
    // Covers empty text, plain ASCII, UTF-8 characters of two, four and three bytes, and a long
    // repetitive text.
    for (const std::string& text : {std::string(), std::string("hello"),
                                    std::string("Ren\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC"), large}) {
        const std::string packed = Compression::CompressStringGZip(text);
        const auto gzip = eng::Base64Decode(packed);
        ASSERT_TRUE(gzip.has_value());
        // Guards the two index reads below, which look for the gzip signature.
        ASSERT_GE(gzip->size(), 2u);
        EXPECT_EQ((*gzip)[0], 0x1F);
        EXPECT_EQ((*gzip)[1], 0x8B);
        EXPECT_EQ(Compression::DecompressStringGZip(packed), text);
    }
}

// The mark selects UTF-8, UTF-16 little-endian or UTF-16 big-endian and is itself dropped. In the
// last case the units D83D DE00 join into one character, four bytes in UTF-8.
TEST(Compression, ByteOrderMarkIsHonoured) {
    const struct {
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {{0xEF, 0xBB, 0xBF, 'h', 'i'}, "hi"},
        {{0xFF, 0xFE, 'h', 0, 0xE9, 0}, "h\xC3\xA9"},
        {{0xFE, 0xFF, 0, 'h', 0xD8, 0x3D, 0xDE, 0x00}, "h\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compression::DecompressStringGZip(GzipBase64(c.bytes)), c.expected);
}

TEST(Compression, BadInputFailsCleanly) {
    const std::string valid = Compression::CompressStringGZip("some saved bucket");
    const std::string notGzip = eng::Base64Encode(std::vector<uint8_t>{'p', 'l', 'a', 'i', 'n'});
    const std::string truncated = eng::Base64Encode([&] {
        auto bytes = *eng::Base64Decode(valid);
        bytes.resize(bytes.size() / 2);
        return bytes;
    }());
    // Each input breaks a different stage. Dropping the last four Base64 characters loses at most
    // three bytes, so only the gzip trailer is incomplete, and that must fail too.
    for (const std::string& input : {std::string("{\"plain\":\"json\"}"), std::string("!!!!"), notGzip,
                                     truncated, std::string(valid.begin(), valid.end() - 4)}) {
        EXPECT_FALSE(Compression::DecompressStringGZip(input).has_value()) << input;
    }
}

TEST(Compression, WrappedBase64IsAccepted) {
    std::string wrapped = Compression::CompressStringGZip("wrapped text");
    wrapped.insert(8, "\r\n");
    EXPECT_EQ(Compression::DecompressStringGZip(wrapped), "wrapped text");
}

} // namespace
} // namespace ZVCore
