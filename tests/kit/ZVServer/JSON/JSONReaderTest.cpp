/*
 * Pins which texts the JSON decoder accepts, what kind and value they give, and which texts it
 * refuses. Accepted rows go through Decode, which expects success; refused rows call the decoder
 * directly and expect a null value with the flag cleared. The last test joins both halves of the
 * JSON code: it damages a good answer at random, and whatever still decodes has to survive
 * encoding and decoding again.
 */
#include "kit/ZVServer/JSON/JSON.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ZVServer::Server {
namespace {

using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

Value Decode(std::string_view text) {
    // Starting from false means the decoder has to set the flag itself for the check below to
    // pass.
    bool success = false;
    Value value = JSON::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return value;
}

TEST(JSONReader, ReadsTablesListsAndKeywordsAroundWhitespace) {
    const Value value = Decode("  {\"a\" : 1 , \"b\":[true,null]}  ");
    EXPECT_EQ(value, Value(Hashtable{{"a", 1}, {"b", ArrayList{true, Value()}}}));
    // The kind is checked on its own because later code may treat an int and a long holding the
    // same number differently.
    EXPECT_EQ(value.AsHashtable()->Find("a")->Kind(), ZVCore::ValueKind::Int);
}

TEST(JSONReader, TypesNumbersByTheirText) {
    // Length counts as well as size: 00000000012 has eleven characters and is expected as an int,
    // while 000000000012 has twelve and is expected as int64_t. The smallest int32 is expected as
    // int64_t too. A point or an exponent makes a float, and 1.0e-60 underflows to zero instead of
    // failing.
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"0", 0},
        {"123456789", 123456789},
        {"-99999999", -99999999},
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"2147483648", int64_t{2147483648}},
        {"-2147483648", int64_t{-2147483648LL}},
        {"00000000012", 12},
        {"000000000012", int64_t{12}},
        {"1700000000123", int64_t{1700000000123}},
        // Past 2^53 every digit counts: a double would read 9007199254740992.
        {"9007199254740993", int64_t{9007199254740993}},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"1e3", 1000.0f},
        {"1.5E3", 1500.0f},
        {"2.5e+2", 250.0f},
        {"1.", 1.0f},
        {"1.0e-60", 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
    }
}

TEST(JSONReader, ShortDecimalsReadAsTheNearestFloat) {
    // The first two rows sit on the limit of a float's 24-bit significand: without the point their
    // digits are 16777216, which is 2^24, and 16777217, which a float cannot hold. The two tiny
    // values straddle a similar limit, since 10^10 is exact as a float and 10^11 is not.
    for (const std::string text : {"1677721.6", "1677721.7", "0.0000000001", "0.00000000001", "-0.0", "513.3",
                                   "-1677721.5", "0.1", "123456.789"}) {
        float expected = 0.0f;
        // The standard library rounds to the nearest float, so it serves as the reference.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const Value value = Decode(text);
        ASSERT_EQ(value.Kind(), ZVCore::ValueKind::Float) << text;
        // Bits are compared because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(value.ToFloat()), std::bit_cast<uint32_t>(expected)) << text;
    }
}

TEST(JSONReader, StructureAndEscapesReadLikeTheBackendWritesThem) {
    // Empty slots between commas are skipped, a repeated key keeps its last value, and text after
    // the first complete value is ignored. An unknown escape drops the backslash and the whole
    // character after it, even a two-byte one. A lone low surrogate and each malformed byte become
    // U+FFFD, so FF C3 gives two of them and the z that follows is kept.
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {R"({"a":1,})", Hashtable{{"a", 1}}},
        {R"([1,,2])", ArrayList{1, 2}},
        {R"([,])", ArrayList{}},
        {R"({"a":1, "a":2})", Hashtable{{"a", 2}}},
        {R"([1] ] trailing)", ArrayList{1}},
        {"true false", true},
        {R"("x\u00e9y")", "x\xC3\xA9y"},
        {R"("\u00E9")", "\xC3\xA9"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\udc00")", "\xEF\xBF\xBD"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("a\qb")", "ab"},
        {"\"a\\\xC3\xA9z\"", "az"},
        {"\"raw \xC3\xA9\"", "raw \xC3\xA9"},
        {"\"bad \xFF\xC3z\"", "bad \xEF\xBF\xBD\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
    }
}

TEST(JSONReader, MalformedTextGivesNullAndClearsSuccess) {
    // A lone high surrogate fails here, although a lone low one is replaced in the table above.
    // 1E3 is refused while 1e3 and 1.5E3 are read. 1e60 is too large for a float and the
    // twenty-digit number is too large for int64_t, and both fail instead of being clamped.
    for (const char* text : {
             "",
             "   ",
             "x",
             "}",
             "]",
             ":",
             "nul",
             "tru",
             "fals",
             // objects and arrays
             R"({"a" 1})",
             R"({"a":1)",
             R"({"a":})",
             R"([1,2)",
             R"({"a":[1,}})",
             // strings, including escapes cut off by the end of the text
             R"("abc)",
             "\"abc\\",
             R"("\u12")",
             R"("\u12g4")",
             R"("\ud83d")",
             "\"\\ud83d",
             "\"\\ud83d\\",
             "\"\\ud83d\\ude0",
             R"("\ud83dabcdef")",
             R"("\ud83d\u0041")",
             // numbers
             "1E3",
             "-",
             "--1",
             "1-2",
             "1.2.3",
             "1e",
             "1e60",
             "12345678901234567890",
             R"([1, 2E3])",
         }) {
        // The flag starts true so that a decoder which leaves it untouched fails the row.
        bool success = true;
        EXPECT_TRUE(JSON::JsonDecode(text, success).IsNull()) << text;
        EXPECT_FALSE(success) << text;
    }
    // The cast gives the null pointer a type, which selects the C string overload.
    EXPECT_TRUE(JSON::JsonDecode(static_cast<const char*>(nullptr)).IsNull());
}

TEST(JSONReader, NestingIsBoundedSoHostileTextCannotExhaustTheStack) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    bool success = false;
    // The limit is inclusive: MAX_DEPTH nested lists still read and one more does not.
    EXPECT_TRUE(JSON::JsonDecode(nested(JSON::MAX_DEPTH), success).IsArrayList());
    EXPECT_TRUE(success);
    EXPECT_TRUE(JSON::JsonDecode(nested(JSON::MAX_DEPTH + 1), success).IsNull());
    EXPECT_FALSE(success);
    // None of these brackets is closed, so the depth check has to stop the descent long before the
    // end of the text.
    EXPECT_TRUE(JSON::JsonDecode(std::string(200000, '['), success).IsNull());
}

TEST(JSONReader, BytesAreReadAsAscii) {
    // The two bytes of the accented letter are outside ASCII and turn into one question mark each;
    // the text overload keeps the same letter whole.
    const std::vector<std::uint8_t> bytes{'[', '"', 0xC3, 0xA9, '"', ',', '1', ']'};
    EXPECT_EQ(JSON::JsonDecode(std::span<const std::uint8_t>(bytes)), Value(ArrayList{"??", 1}));
}

// Nothing on the way crashes, and what reads (malformed UTF-8 included) writes text that is stable: read
// again and written again it gives the same text. (A float the writer gives as a bare "dE+xx" is the one form
// the reader refuses.)
TEST(JSONReader, MutatedAnswersNeverCrashAndWhatReadsWritesBack) {
    const std::string seed =
        R"({"status":{"code":200,"message":"OK"},"resources":{"players":[{"id":"p\u00e9\ud83d\ude00",)"
        R"("n":-12,"t":1700000000123,"f":0.5,"ok":true,"x":null,"s":"a\"b\\c\/\n"}]},"e":1.5e3})";
    // Mixes structural characters, letters of keywords and escapes, a control character and bytes
    // that can form or break UTF-8, so that edits tend to hit the decoder's branches.
    const std::string alphabet = "{}[]:,\"\\/-+.eE0123456789 tfnulrsabu\x01\xC3\xA9\xFF";
    // The constant seed makes the sequence of edits the same on each run, so a failing text can be
    // reproduced.
    std::mt19937 random(20240611);
    int decoded = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        // The empty check protects the modulo below, which would otherwise divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                // The count may run past the end; erase stops at the end of the string.
                text.erase(at, 1 + random() % 8);
                break;
            }
        }
        bool success = false;
        const Value value = JSON::JsonDecode(text, success);
        if (!success) {
            ASSERT_TRUE(value.IsNull()) << text;
            continue;
        }
        ++decoded;
        const std::optional<std::string> written = JSON::JsonEncode(value);
        // A decoded value has to be writable, so the decoder may not let through a number such as
        // infinity that the encoder refuses.
        ASSERT_TRUE(written.has_value()) << text;
        const Value reread = JSON::JsonDecode(*written, success);
        // Only the exponent form excuses a failed second read, and the written text must show its
        // capital E.
        if (!success) {
            EXPECT_NE(written->find('E'), std::string::npos) << *written;
            continue;
        }
        // Texts are compared, not values, because the first pass may change a number's form; after
        // that it must stay put.
        EXPECT_EQ(JSON::JsonEncode(reread), written) << text;
    }
    // Without this the test would also pass if each damaged text were refused.
    EXPECT_GT(decoded, 0);
}

} // namespace
} // namespace ZVServer::Server
