/*
 * Pins down the exact text the JSON writer produces, and that its own reader can take it back.
 * Number cases fix digits, rounding and the switch to exponents; others fix the compact and pretty
 * layouts, string escapes and buffer growth. A value that cannot be written, or nesting that is
 * too deep, gives no text at all. The last two tests pass the output to JsonDecode, so a change of
 * format here may also need a change in the reader.
 */
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ZVCore {
namespace {

std::string Encode(const Value& value, bool pretty = false) {
    const auto text = JsonSerializer::JsonEncode(value, pretty);
    EXPECT_TRUE(text.has_value());
    return text.value_or("<failed>");
}

// 0.1f widens to 0.10000000149011612 and is then cut to 15 digits. The exponent form starts at
// 1E+15 and below 0.0001, and is chosen after rounding, so 999999999999999.9 becomes 1E+15. The
// integer 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would change if integers
// took the same route. Negative zero loses its sign.
TEST(JsonEncode, FractionalNumbersGoThroughADoubleWithFifteenDigitsAndIntegersKeepTheirDigits) {
    const struct {
        Value value;
        const char* expected;
    } cases[] = {
        {3, "3"},
        {-3, "-3"},
        {0.5, "0.5"},
        {0.1f, "0.100000001490116"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {999999999999999.9, "1E+15"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {int64_t{9007199254740993}, "9007199254740993"},
        {int64_t{1'000'000'000'000'000}, "1000000000000000"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {2147483647, "2147483647"},
        {1.0 / 3.0, "0.333333333333333"},
        {-0.0, "0"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.value), c.expected) << c.expected;
}

// Values whose exact digits stop one past the fifteenth on a 5: the tie goes to the even digit.
TEST(JsonEncode, ExactTiesAtTheFifteenthDigitRoundToEven) {
    // 100.0001220703125 is exact in binary and has 16 digits: the fifteenth is 2, already even, so
    // the final 5 is dropped. In 100.0003662109375 the fifteenth is 7, so it goes up to 8.
    const struct {
        Value value;
        const char* expected;
    } cases[] = {
        {100.0001220703125, "100.000122070312"},
        {100.0003662109375, "100.000366210938"},
        {-100.0003662109375, "-100.000366210938"},
        {100.0001220703125f, "100.000122070312"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.value), c.expected) << c.expected;
}

// Past the writer's first buffer and past what a thread keeps afterwards; the next text starts clean.
TEST(JsonEncode, LargeTextsGrowTheBufferAndLeaveNoTraceInTheNext) {
    // Three MiB of plain characters, then an escape and another member, to show that writing goes
    // on correctly after the buffer has grown.
    const std::string large(3 << 20, 'x');
    EXPECT_EQ(Encode(Hashtable{{"s", large + "\n"}, {"n", 1.5}}), "{\"s\":\"" + large + "\\n\", \"n\":1.5}");
    EXPECT_EQ(Encode(ArrayList{1, "a"}), R"([1, "a"])");
}

// Members keep their insertion order, so "z" comes before "a". A space follows each comma but not
// the colon.
TEST(JsonEncode, CompactForms) {
    const struct {
        Value value;
        const char* expected;
    } cases[] = {
        {Hashtable{{"a", 1}, {"b", ArrayList{true, "x"}}}, R"({"a":1, "b":[true, "x"]})"},
        {Hashtable{{"z", nullptr}, {"a", false}}, R"({"z":null, "a":false})"},
        {Hashtable{}, "{}"},
        {ArrayList{}, "[]"},
        {ArrayList{Hashtable{{"k", ArrayList{}}}, ArrayList{1}}, R"([{"k":[]}, [1]])"},
        {nullptr, "null"},
        {"", R"("")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.value), c.expected);
}

// Keys sort without regard to case: by plain byte order "C" would come first. Indentation stops at
// an array, whose objects stay compact and keep their own order, "q" before "p". An empty object
// still takes an empty line between its braces.
TEST(JsonEncode, PrettyObjectsSortKeysAndIndentByThree) {
    const Value value = Hashtable{
        {"b", Hashtable{{"y", 2}, {"x", Hashtable{}}}},
        {"a", ArrayList{Hashtable{{"q", 1}, {"p", 2}}}},
        {"C", "c"},
    };
    EXPECT_EQ(Encode(value, true), "{\n"
                                   "   \"a\": [{\"q\":1, \"p\":2}],\n"
                                   "   \"b\": {\n"
                                   "      \"x\": {\n"
                                   "\n"
                                   "      },\n"
                                   "      \"y\": 2\n"
                                   "   },\n"
                                   "   \"C\": \"c\"\n"
                                   "}");
    EXPECT_EQ(Encode(Hashtable{}, true), "{\n\n}");
    EXPECT_EQ(Encode(ArrayList{Hashtable{{"a", 1}}}, true), R"([{"a":1}])");
}

TEST(JsonEncode, StringsEscapePerUtf16Unit) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"a/b", R"("a/b")"},
        {"\"\\", R"("\"\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\xC3\xA9", R"("\u00e9")"},
        {"\xE2\x82\xAC", R"("\u20ac")"},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"bad\xFFutf8", R"("bad\ufffdutf8")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.text), c.expected) << c.expected;
}

// The inputs are already in the writer's own form, such as lower-case hex, so the output can be
// compared with them directly.
TEST(JsonEncode, EscapesRoundTripThroughTheReader) {
    for (const char* text : {R"("\u00e9")", R"("\ud83d\ude00")", R"("tab\tquote\"")"}) {
        EXPECT_EQ(Encode(JsonSerializer::JsonDecode(text)), text);
    }
}

// One bad value at any depth shown here discards the whole text, in both layouts. NaN and infinity
// count as bad because JSON has no form for them.
TEST(JsonEncode, AnyUnwritablePartFailsTheWholeEncoding) {
    const Value unsupported = Value::Unsupported("enum");
    const Value cases[] = {
        unsupported,
        ArrayList{1, unsupported},
        Hashtable{{"a", Hashtable{{"b", unsupported}}}},
        Hashtable{{"nan", std::numeric_limits<double>::quiet_NaN()}},
        ArrayList{std::numeric_limits<float>::infinity()},
    };
    for (const Value& value : cases) {
        EXPECT_FALSE(JsonSerializer::JsonEncode(value).has_value());
        EXPECT_FALSE(JsonSerializer::JsonEncode(value, true).has_value());
    }
}

TEST(JsonEncode, NestingPastTheLimitFails) {
    Value deep = ArrayList{};
    // Starts at 1 because the innermost list is already one level, so the loop ends at exactly
    // MAX_DEPTH. The table added afterwards is one too many, which shows that lists and tables
    // share one limit.
    for (int i = 1; i < JsonSerializer::MAX_DEPTH; ++i)
        deep = ArrayList{std::move(deep)};
    EXPECT_TRUE(JsonSerializer::JsonEncode(deep).has_value());
    deep = Hashtable{{"k", std::move(deep)}};
    EXPECT_FALSE(JsonSerializer::JsonEncode(deep).has_value());
}

// The id is beyond 32 bits so that it returns as int64, and 0.75 is written with a point, so it
// returns as a float.
TEST(JsonEncode, CompactTextReadsBackToTheSameValue) {
    const Value document = Hashtable{
        {"id", int64_t{5000000000}},
        {"count", 12},
        {"ratio", 0.75f},
        {"name", "Ren\xC3\xA9 \xF0\x9F\x98\x80"},
        {"flags", ArrayList{true, false, nullptr}},
        {"nested", Hashtable{{"empty", Hashtable{}}, {"list", ArrayList{}}}},
    };
    EXPECT_EQ(JsonSerializer::JsonDecode(Encode(document)), document);
}

// The value survives but its type may not, because the reader goes by the text. The 32-bit minimum
// returns as int64, and 1.5e-7 is written with a point and returns as a float. -2.5e300 is too
// large for a float and stays a double; the smallest double is written with a point and becomes
// float zero.
TEST(JsonEncode, EveryNumberTheWriterWritesReadsBack) {
    const struct {
        Value value;
        Value readBack;
    } cases[] = {
        {int64_t{1'000'000'000'000'000}, int64_t{1'000'000'000'000'000}},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()},
        {std::numeric_limits<int32_t>::min(), int64_t{std::numeric_limits<int32_t>::min()}},
        {1e15, 1e15},
        {1e20, 1e20},
        {-2.5e300, -2.5e300},
        {1e20f, 1e20f},
        {0.00001, 1e-5},
        {1.5e-7, 1.5e-7f},
        {std::numeric_limits<double>::denorm_min(), 0.0f},
    };
    for (const auto& c : cases) {
        // Inside a list the number must also end correctly at the closing bracket.
        const std::string text = Encode(ArrayList{c.value});
        bool success = false;
        const Value read = JsonSerializer::JsonDecode(text, success);
        EXPECT_TRUE(success) << text;
        EXPECT_EQ(read, Value(ArrayList{c.readBack})) << text;
    }
}

} // namespace
} // namespace ZVCore
