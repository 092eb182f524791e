/*
 * Fixes the JSON encoder's output byte for byte, including number forms, escapes, separators and
 * member order, and then lists what makes it give no text. Results are compared as optional
 * strings, so a refusal cannot be mistaken for empty output. The table and list overloads are
 * checked against the one that takes a value.
 */
#include "kit/ZVServer/JSON/JSON.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ZVServer::Server {
namespace {

using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

// Signatures are taken over this text, so every byte of it is pinned.
TEST(JSONWriter, WritesTheExactTextOfEveryValueKind) {
    // A comma is followed by a space and a colon is not. Doubles are written with up to 15
    // significant digits: 0.1f widens to 0.10000000149011612 and is cut to 0.100000001490116,
    // while 1e15 needs 16 digits and switches to an exponent. Longs do not take that path, so
    // 9007199254740993 keeps its last digit. The nul row passes a length because a plain literal
    // would end at the zero byte.
    const struct {
        const char* name;
        Value value;
        const char* text;
    } cases[] = {
        {"null", Value(), "null"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"zero", 0, "0"},
        {"negative int", -7, "-7"},
        {"int max", std::numeric_limits<int32_t>::max(), "2147483647"},
        {"int min", std::numeric_limits<int32_t>::min(), "-2147483648"},
        {"time in ms", int64_t{1700000000123}, "1700000000123"},
        {"long past 2^53", int64_t{9007199254740993}, "9007199254740993"},
        {"long min", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {"float", 1.5f, "1.5"},
        {"float widened to 64 bits", 0.1f, "0.100000001490116"},
        {"double", -0.25, "-0.25"},
        {"integral double", 1700000000123.0, "1700000000123"},
        {"15-digit double", 123456789012345.0, "123456789012345"},
        {"16-digit double", 1e15, "1E+15"},
        {"small double", 0.0001, "0.0001"},
        {"tiny double", 1e-5, "1E-05"},
        {"third", 1.0 / 3.0, "0.333333333333333"},
        {"negative zero", -0.0, "0"},
        {"empty text", "", R"("")"},
        {"slash kept", "a/b", R"("a/b")"},
        {"quote and backslash", "q\"b\\", R"("q\"b\\")"},
        {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"vertical tab", "\v", R"("\u000b")"},
        {"other control", "\x01", R"("\u0001")"},
        {"nul", std::string("a\0b", 3), R"("a\u0000b")"},
        {"delete", "\x7f", R"("\u007f")"},
        {"printable ascii", " ~!", R"(" ~!")"},
        {"e acute", "\xC3\xA9", R"("\u00e9")"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
        {"malformed utf-8", "a\xFF", R"("a\ufffd")"},
        {"empty table", Hashtable{}, "{}"},
        {"empty list", ArrayList{}, "[]"},
        {"one member", Hashtable{{"k", "a/b"}}, R"({"k":"a/b"})"},
        {"list", ArrayList{1, 2}, "[1, 2]"},
        {"members in insertion order",
         Hashtable{{"b", ArrayList{true, Value(), Hashtable{{"c", 1.5f}}}}, {"a", "x"}},
         R"({"b":[true, null, {"c":1.5}], "a":"x"})"},
        {"escaped key", Hashtable{{"k\"\xC3\xA9", 1}}, R"({"k\"\u00e9":1})"},
        {"request data",
         Hashtable{
             {"args", Hashtable{}}, {"time", int64_t{1700000000000}}, {"uri", "https://api.test:743/users"}},
         R"({"args":{}, "time":1700000000000, "uri":"https://api.test:743/users"})"},
    };
    for (const auto& c : cases) {
        // The row name is printed on failure, since several expected texts differ by a single
        // escape.
        EXPECT_EQ(JSON::JsonEncode(c.value), std::optional<std::string>(c.text)) << c.name;
    }
}

TEST(JSONWriter, TablesAndListsWriteTheSameWithoutAValueAroundThem) {
    const Hashtable table{{"a", ArrayList{1, "x"}}};
    // A caller may pass a table with or without a Value around it, and the text must not depend on
    // which.
    EXPECT_EQ(JSON::JsonEncode(table), JSON::JsonEncode(Value(table)));
    const ArrayList list{table, 2};
    EXPECT_EQ(JSON::JsonEncode(list), std::optional<std::string>(R"([{"a":[1, "x"]}, 2])"));
}

TEST(JSONWriter, AnyPartThatCannotBeWrittenFailsTheWholeText) {
    Value deep = ArrayList{};
    // The starting list counts as the first level, so the loop begins at 1 and ends with exactly
    // MAX_DEPTH levels.
    for (int i = 1; i < JSON::MAX_DEPTH; ++i)
        deep = ArrayList{deep};
    // This has to hold first: it shows that the last row below fails because of its one extra
    // level and not for some other reason.
    ASSERT_TRUE(JSON::JsonEncode(deep).has_value()) << "the deepest nesting allowed";

    // The bad part sits inside a container, in two rows beside members that could be written, and
    // still no partial text comes back. NaN and infinity are refused because JSON has no number
    // form for them.
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"enumeration in a table", Hashtable{{"a", 1}, {"colour", Value::Unsupported("Colour")}}},
        {"record in a list", ArrayList{1, Value::Unsupported("Record")}},
        {"NaN", ArrayList{std::nan("")}},
        {"infinity", Hashtable{{"f", std::numeric_limits<float>::infinity()}}},
        {"nesting too deep", ArrayList{deep}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSON::JsonEncode(c.value), std::nullopt) << c.name;
    }
}

} // namespace
} // namespace ZVServer::Server
