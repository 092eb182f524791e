/*
 * Checks MD5, HMAC-SHA-256 and Base64 against known answers, then Base64 on its own for round
 * trips and malformed text. Digests are compared as lower-case hex so that a failure prints
 * readable text. Base64 vectors run both ways, since a round trip alone would not notice a wrong
 * alphabet used on both sides.
 */
#include "engine/codec/Hash.hpp"

#include "tests/engine/codec/CodecTestSupport.hpp"

#include <gtest/gtest.h>

namespace eng {
namespace {

using test::Bytes;
using test::Hex;

TEST(Md5Test, MatchesReferenceVectors) {
    // The lengths matter: MD5 works in 64-byte blocks and needs 9 bytes for padding and length, so
    // the 62-character text spills its padding into a second block, and the 80-character text
    // fills more than one block by itself.
    const struct {
        std::string_view text;
        std::string_view digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Md5(Bytes(c.text))), c.digest) << '"' << c.text << '"';
}

TEST(HmacSha256Test, MatchesReferenceVectors) {
    // Bytes 1 to 25 in order, so a key read in the wrong order changes the result.
    const std::vector<uint8_t> key25 = [] {
        std::vector<uint8_t> key;
        for (uint8_t i = 1; i <= 25; ++i)
            key.push_back(i);
        return key;
    }();
    // Longer than SHA-256's 64-byte block, so HMAC must hash the key first; the shorter keys are
    // padded with zeros instead.
    const std::vector<uint8_t> longKey(131, 0xaa);
    const struct {
        std::vector<uint8_t> key;
        std::vector<uint8_t> data;
        std::string_view mac;
    } cases[] = {
        {std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {key25, std::vector<uint8_t>(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {longKey, Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {longKey,
         Bytes("This is a test using a larger than block-size key and a larger than block-size data. The key "
               "needs "
               "to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        {{}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(HmacSha256(c.key, c.data)), c.mac);
}

TEST(Base64Test, EncodesAndDecodesReferenceVectors) {
    // One to six letters go through each remainder of three: one byte left over gives two padding
    // characters, two give one, none gives none. The last row's first three bytes split into the
    // values 62, 63, 62, 63, which uses both symbols of the alphabet.
    const struct {
        std::vector<uint8_t> data;
        std::string_view text;
    } cases[] = {
        {Bytes(""), ""},
        {Bytes("f"), "Zg=="},
        {Bytes("fo"), "Zm8="},
        {Bytes("foo"), "Zm9v"},
        {Bytes("foob"), "Zm9vYg=="},
        {Bytes("fooba"), "Zm9vYmE="},
        {Bytes("foobar"), "Zm9vYmFy"},
        {{0xfb, 0xff, 0xbf, 0x00}, "+/+/AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.data), c.text);
        const auto decoded = Base64Decode(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, c.data) << c.text;
    }
}

TEST(Base64Test, RoundTripsEveryByteValueAcrossLengths) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 256 * 3 + 2; ++i)
        data.push_back(static_cast<uint8_t>(i * 7));
    // The sizes leave remainders 0, 1, 2, 0, 1 and 2 when divided by three; the last one is 770.
    for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{255}, size_t{256}, data.size()}) {
        const std::span<const uint8_t> part(data.data(), size);
        const auto decoded = Base64Decode(Base64Encode(part));
        ASSERT_TRUE(decoded) << size;
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), part.begin(), part.end())) << size;
    }
}

TEST(Base64Test, RejectsMalformedText) {
    // Several texts have a valid length, so the character itself must be the reason for refusal.
    // The explicit length of 4 keeps the zero byte: without it the view would end at "Zm9" and
    // fail for its length instead.
    const std::string_view cases[] = {
        "Zg=",        // length not a multiple of four
        "Zg",         // unpadded
        "Zg=a",       // padding before the end
        "Z===",       // three padding characters
        "====",       // padding only
        "Zg==Zg==",   // padding in the middle
        "Zm9v YmE",   // space
        "Zm9v\nYmFy", // line break
        "Zm-_",       // URL-safe alphabet
        std::string_view("Zm9\0", 4),
        "Zm9\xc3",
    };
    for (const std::string_view text : cases)
        EXPECT_FALSE(Base64Decode(text)) << text;
}

} // namespace
} // namespace eng
