/*
 * Checks the MD5 and HMAC-SHA256 text helpers against fixed results, and that both turn each
 * non-ASCII character into one '?' before hashing.
 */
#include "kit/ZVCore/Utils/Crypto.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"

#include <gtest/gtest.h>

namespace ZVCore {
namespace {

// The second and third '?' cases share a digest because both inputs become "?"; the last becomes
// "a?b".
TEST(Encryption, Md5IsUpperCaseHexOfTheAsciiBytes) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        // One '?' per character above 127, whatever its UTF-8 length.
        {"\xC3\xA9", "D1457B72C3FB323A2671125AEF3EAB5D"},
        {"\xF0\x9F\x98\x80", "D1457B72C3FB323A2671125AEF3EAB5D"},
        {"a\xE2\x82\xAC"
         "b",
         "0166D849F21A9D699D896EA2A79A375F"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encryption::CalculateMD5Hash(c.input), c.expected) << c.input;
}

// The key comes first, then the data; both may be empty.
TEST(Crypto, HmacIsBase64OfHmacSha256) {
    EXPECT_EQ(Crypto::GetHMAC("Jefe", "what do ya want for nothing?"),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    EXPECT_EQ(Crypto::GetHMAC("", ""), "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0=");
}

// The accented letter becomes '?', not its base letter, so "kéy" matches "k?y" and differs from
// "key".
TEST(Crypto, KeyAndDataAreFoldedToAscii) {
    EXPECT_EQ(Crypto::GetHMAC("k\xC3\xA9y", "d\xF0\x9F\x98\x80ta"), Crypto::GetHMAC("k?y", "d?ta"));
    EXPECT_NE(Crypto::GetHMAC("k\xC3\xA9y", "data"), Crypto::GetHMAC("key", "data"));
}

} // namespace
} // namespace ZVCore
