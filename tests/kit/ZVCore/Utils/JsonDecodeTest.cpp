/*
 * Pins down what the JSON reader accepts, which is looser than the standard, and the exact Value
 * it yields. Tables of texts cover number types, separators, keys, escapes and malformed input;
 * the rest covers byte input, nesting depth and random damage. Throughout, failure means a null
 * Value together with a false success flag, and since "null" also reads as null, only the flag
 * tells the two apart.
 */
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// For texts that must parse. The flag starts false, so a reader that never set it would be
// noticed.
Value Decode(std::string_view text) {
    bool success = false;
    Value value = JsonSerializer::JsonDecode(text, success);
    EXPECT_TRUE(success) << text;
    return value;
}

// Length matters as well as value: "00000000001" has 11 characters and gives an int, while
// "000000000001" has 12 and gives an int64. -2147483648 fits 32 bits but is still read as int64. A
// point gives a float, or a double when the value is too large for one, as with 1.0e60; an
// exponent without a point gives a double. Values too small for their type become zero.
TEST(JsonDecode, NumbersAreTypedByTheirText) {
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"0", 0},
        {"123456789", 123456789},
        {"-99999999", -99999999},
        {"-999999999", -999999999},
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"2147483648", int64_t{2147483648}},
        {"-2147483648", int64_t{-2147483648LL}},
        {"00000000001", 1},
        {"100000000000", int64_t{100000000000}},
        {"000000000001", int64_t{1}},
        {"9223372036854775807", int64_t{9223372036854775807}},
        {"1.5", 1.5f},
        {"-0.25", -0.25f},
        {"1.0e5", 100000.0f},
        {"1.5E-3", 1.5e-3f},
        {"2.5e+2", 250.0f},
        {"1.", 1.0f},
        {"-.5", -0.5f},
        {"1.0e-60", 0.0f},
        // Exponent text without a point, and text beyond the float range, as the writer gives doubles.
        {"1E+15", 1e15},
        {"1e5", 100000.0},
        {"-2E-05", -2e-5},
        {"1.0e60", 1e60},
        {"4.94065645841247E-324", 0.0f},
        {"1E-400", 0.0},
    };
    for (const auto& c : cases) {
        const Value value = Decode(c.text);
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

// Short decimals take a quick path: it must give the float from_chars gives, at its edges (2^24 digits,
// ten fraction digits, signs) and on random texts.
TEST(JsonDecode, DecimalsReadAsTheNearestFloat) {
    // Without the point, 1677721.6 is 16777216, exactly 2^24, and 1677721.7 is 16777217, the first
    // integer a float cannot hold. The two small values have ten and eleven fraction digits, one
    // on each side of the other edge.
    std::vector<std::string> texts = {"1677721.6", "1677721.7", "16777216.1", "0.0000000001", "0.00000000001",
                                      "-0.0",      "0.0",       "-1677721.5", "9.999999999",  "0.1"};
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += std::to_string(random() % 100000) + "." + std::to_string(random() % 1000000);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        float expected = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const Value value = Decode(text);
        ASSERT_EQ(value.Kind(), ValueKind::Float) << text;
        // Compares bits because == treats -0.0 and 0.0 as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(value.ToFloat()), std::bit_cast<uint32_t>(expected)) << text;
    }
}

// Too large fails where too small does not: 1E+400 is rejected, while 1E-400 above reads as zero.
// Integers beyond 64 bits are not turned into doubles. The flag starts true so that the reader has
// to clear it.
TEST(JsonDecode, NumberTextThatDoesNotParseInItsTypeFails) {
    for (const char* text : {"1-2", "-", "--1", "1.2.3", "1.5e", ".", "1.0e400", "1E+400", "1e", "e5",
                             "12345678901234567890", "99999999999999999999999", "[1, 2e3x]"}) {
        bool success = true;
        EXPECT_TRUE(JsonSerializer::JsonDecode(text, success).IsNull()) << text;
        EXPECT_FALSE(success) << text;
    }
}

// In the last case the 1 is taken as the opening quote, so the next character closes the key and
// leaves it empty. "true false" stops after its first value.
TEST(JsonDecode, CommasAreOptionalAndTrailingTextIsIgnored) {
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"[1,,2,]", ArrayList{1, 2}},
        {"[1 2]", ArrayList{1, 2}},
        {"[,]", ArrayList{}},
        {R"({"a":1 "b":2})", Hashtable{{"a", 1}, {"b", 2}}},
        {R"({,"a":1,,})", Hashtable{{"a", 1}}},
        {R"({"a":1, "a":2})", Hashtable{{"a", 2}}},
        {"true false", true},
        {R"({"a":[true, false, null]} trailing {)", Hashtable{{"a", ArrayList{true, false, nullptr}}}},
        {" \t\r\n null", nullptr},
        // A key's first character serves as its opening quote, whatever token it starts.
        {R"({-abc":1})", Hashtable{{"abc", 1}}},
        {R"({1":2})", Hashtable{{"", 2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
}

// A later duplicate replaces the value in place: "a" stays ahead of "b" but now holds 3.
TEST(JsonDecode, RepeatedKeyKeepsItsFirstPosition) {
    const Value value = Decode(R"({"a":1, "b":2, "a":3})");
    const Hashtable& table = *value.AsHashtable();
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.begin()->first, "a");
    EXPECT_EQ(table.GetInt("a"), 3);
}

TEST(JsonDecode, StringEscapes) {
    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("\"\\\/")", "\"\\/"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\u00E9")", "\xC3\xA9"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("a\qb")", "ab"},
        {"\"a\\\xC3\xA9"
         "b\"",
         "ab"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {R"("\u0000")", std::string(1, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.text), Value(c.expected)) << c.text;
}

// {1:2} fails because the 1 serves as the opening quote and no closing quote follows; {x":1} fails
// because x starts no token. Half a surrogate pair is an error, whichever half it is. The last
// text breaks deep inside, and the containers already read must not be returned.
TEST(JsonDecode, MalformedInputFailsToNull) {
    const char* cases[] = {
        "",
        "   ",
        "nul",
        "tru",
        "True",
        "x",
        "}",
        "]",
        ":",
        "{",
        "[",
        "[1",
        "[1,",
        R"({"a")",
        R"({"a":})",
        R"({"a" 1})",
        R"({"a":1)",
        R"({1:2})",
        R"({x":1})",
        R"([1}])",
        R"(")",
        R"("abc)",
        R"("abc\)",
        R"("\u12")",
        R"("\u12G4")",
        R"("\ud83d")",
        R"("\ud83dx")",
        R"("\ud83d\u0041")",
        R"("\ud83d\uzzzz")",
        R"("\ude00")",
        R"([{"a":[1, {"b":"\x"}, 2)",
    };
    for (const char* text : cases) {
        bool success = true;
        EXPECT_TRUE(JsonSerializer::JsonDecode(text, success).IsNull()) << text;
        EXPECT_FALSE(success) << text;
    }
}

TEST(JsonDecode, BytesAreReadAsAscii) {
    const std::vector<uint8_t> bytes = {'[', '"', 'c', 'a', 'f', 0xC3, 0xA9, '"', ']'};
    EXPECT_EQ(JsonSerializer::JsonDecode(bytes), Value(ArrayList{"caf??"}));
}

TEST(JsonDecode, NestingPastTheLimitFailsInsteadOfOverflowing) {
    const int depth = JsonSerializer::MAX_DEPTH;
    const std::string atLimit = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_TRUE(JsonSerializer::JsonDecode(atLimit).IsArrayList());

    bool success = true;
    EXPECT_TRUE(JsonSerializer::JsonDecode(std::string(100000, '['), success).IsNull());
    EXPECT_FALSE(success);
    // Brackets are balanced, so only the one level too many can make this fail.
    EXPECT_TRUE(JsonSerializer::JsonDecode(std::string(depth + 1, '[') + std::string(depth + 1, ']'), success)
                    .IsNull());
}

// Cuts and byte flips of a real document: the reader must only ever succeed or fail.
TEST(JsonDecode, MutatedDocumentsNeverCrash) {
    const std::string document =
        R"({"name":"Ren\u00e9", "list":[1, -2, 3.5, 1.0e5, 2147483648, true, false, null],)"
        R"( "nested":{"a":{"b":["\ud83d\ude00", "\t\"q\""]}}, "empty":{}, "none":[]})";
    ASSERT_TRUE(JsonSerializer::JsonDecode(document).IsHashtable());
    std::mt19937 random(1234);
    // Tries each proper prefix, the empty one included. No result is checked, since some cuts
    // might still parse; returning at all is the test.
    for (size_t cut = 0; cut < document.size(); ++cut) {
        bool success = true;
        (void)JsonSerializer::JsonDecode(std::string_view(document).substr(0, cut), success);
    }
    for (int round = 0; round < 3000; ++round) {
        std::string mutated = document;
        for (int flips = 0; flips < 3; ++flips) {
            mutated[random() % mutated.size()] = static_cast<char>(random() % 256);
        }
        bool success = true;
        const Value value = JsonSerializer::JsonDecode(mutated, success);
        // A success may carry any value, so only the failure side has a rule to check.
        if (!success) {
            EXPECT_TRUE(value.IsNull());
        }
    }
}

} // namespace
} // namespace ZVCore
