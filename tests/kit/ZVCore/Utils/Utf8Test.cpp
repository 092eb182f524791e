/*
 * Checks the two lossy UTF-8 conversions: text to ASCII bytes with question marks, and raw bytes
 * to valid text with U+FFFD replacements.
 */
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

TEST(Utf8, AsciiFoldingGivesOneQuestionMarkPerCharacter) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf?"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", "??"},
        {"a\xFF"
         "b",
         "a?b"},
        {"\xE2\x82", "??"},
        {"\xED\xA0\x80", "???"},
    };
    // A valid sequence of any length gives one mark, but a malformed one gives a mark per byte:
    // the cut-off E2 82 gives two, the encoded surrogate ED A0 80 three.
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = Utf8::ToAsciiBytes(c.text);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.expected;
    }
}

TEST(Utf8, FromBytesRepairsMalformedSequences) {
    const std::vector<uint8_t> bytes = {'o', 'k', 0xC3, 0xA9, 0xC3, '!', 0xF8};
    // The second C3 lacks its continuation byte and is replaced alone, so the "!" after it
    // survives.
    EXPECT_EQ(Utf8::FromBytes(bytes), "ok\xC3\xA9\xEF\xBF\xBD!\xEF\xBF\xBD");
}

} // namespace
} // namespace ZVCore
