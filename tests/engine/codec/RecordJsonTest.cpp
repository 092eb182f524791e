/*
 * Checks the conversion between records and JSON text, and the JSON value type beneath it. A
 * record lists its members once, through ENG_RECORD or a Fields template, and that list serves
 * both ToJson and FromJson. Most reading tests start from Filled, whose members are nearly all set
 * to other than their defaults, so a field that is wrongly reset shows up in the comparison. Text
 * that fails to parse changes nothing, while one bad field costs only that field.
 */
#include "engine/codec/RecordJson.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

namespace eng {
namespace {

enum class Side : int32_t { Bank = 0, Inventory = 1 };

struct LogEntry {
    int32_t index = 0;
    int32_t amount = 0;
    std::string type;
    std::string description;
    Side side = Side::Bank;
    std::string key;
    ENG_RECORD(index, amount, type, description, side, key)
};

template <class T> struct ListHolder {
    std::vector<T> savedList;
    ENG_RECORD(savedList)
};

// Keys and values travel as two separate arrays, so a pair is held together only by its index.
template <class K, class V> struct ParallelLists {
    std::vector<K> key;
    std::vector<V> value;
    ENG_RECORD(key, value)
};

// The defaults differ from empty, so a record rebuilt from nothing can be told from one that was
// left alone.
struct Inner {
    std::string name = "inner";
    int32_t level = 1;
    ENG_RECORD(name, level)
    bool operator==(const Inner&) const = default;
};

// Hand-written Fields: keys need not match member names.
struct Everything {
    bool flag = false;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    Side side = Side::Bank;
    std::vector<int32_t> list;
    std::map<std::string, int32_t> table;
    std::unordered_map<std::string, std::string> hashed;
    std::optional<int32_t> present;
    std::optional<int32_t> absent;
    Inner inner;
    std::vector<Inner> inners;
    JsonValue raw;
    std::string tag;

    // One body serves both directions, with the visitor deciding whether a member is read or
    // written. The order of the calls is the order of the keys in the text. A new member must be
    // added here too, or it is silently left out.
    template <class V> void Fields(V& v) {
        v("flag", flag);
        v("i8", i8);
        v("u8", u8);
        v("i16", i16);
        v("u16", u16);
        v("i32", i32);
        v("u32", u32);
        v("i64", i64);
        v("u64", u64);
        v("f", f);
        v("d", d);
        v("text", text);
        v("side", side);
        v("list", list);
        v("table", table);
        v("hashed", hashed);
        v("present", present);
        v("absent", absent);
        v("inner", inner);
        v("inners", inners);
        v("raw", raw);
        v("tag", tag);
    }
    // Compares all members, so one that is missing from Fields fails the round trip once Filled
    // gives it a value.
    bool operator==(const Everything&) const = default;
};

// Integers sit at the ends of their ranges where a narrower conversion would break them. The
// member absent stays empty, and present holds 0, so an empty optional and a zero must not be
// confused.
Everything Filled() {
    Everything e;
    e.flag = true;
    e.i8 = std::numeric_limits<int8_t>::min();
    e.u8 = std::numeric_limits<uint8_t>::max();
    e.i16 = -12345;
    e.u16 = 54321;
    e.i32 = std::numeric_limits<int32_t>::min();
    e.u32 = std::numeric_limits<uint32_t>::max();
    e.i64 = std::numeric_limits<int64_t>::min();
    e.u64 = std::numeric_limits<uint64_t>::max();
    e.f = 3.25e-7f;
    // A third has no finite binary or decimal form, so the written text needs enough digits to
    // restore the same double.
    e.d = -1.0 / 3.0;
    e.text = "quote\" slash\\ tab\t \xc3\xa9\xe2\x82\xac";
    e.side = Side::Inventory;
    e.list = {3, -1, 2};
    e.table = {{"b", 2}, {"a", 1}};
    e.hashed = {{"x", "1"}, {"y", "2"}};
    e.present = 0;
    e.inner = {"nested", 7};
    e.inners = {{"one", 1}, {"two", 2}};
    e.raw = *ParseJson(R"({"any":[1,"two",null,{"k":false}]})");
    e.tag = "set";
    return e;
}

TEST(RecordJsonTest, WritesFieldsInDeclarationOrderWithEnumsAsNumbers) {
    const LogEntry entry{12, -50, "transaction", "shop;bonus", Side::Inventory, "sword"};
    // The enum is written as 1 and not by name.
    EXPECT_EQ(ToJson(entry), R"({"index":12,"amount":-50,"type":"transaction","description":"shop;bonus",)"
                             R"("side":1,"key":"sword"})");
    // The float 0.1f must come out as 0.1, without the extra digits it would show when widened to
    // double, and 2.0f keeps its decimal point.
    EXPECT_EQ(ToJson(ListHolder<int32_t>{{1, 2, 3}}), R"({"savedList":[1,2,3]})");
    EXPECT_EQ(ToJson(ParallelLists<std::string, float>{{"a", "b"}, {0.1f, 2.0f}}),
              R"({"key":["a","b"],"value":[0.1,2.0]})");
}

TEST(RecordJsonTest, RoundTripsEverySupportedType) {
    const Everything original = Filled();
    const std::string text = ToJson(original);
    Everything read;
    ASSERT_TRUE(FromJson(text, read)) << text;
    EXPECT_EQ(read, original) << text;
    // Unordered maps are written sorted, so equal content gives equal text.
    EXPECT_NE(text.find(R"("hashed":{"x":"1","y":"2"})"), std::string::npos) << text;
    // An empty optional is still written, as null.
    EXPECT_NE(text.find(R"("present":0,"absent":null)"), std::string::npos) << text;
}

TEST(RecordJsonTest, MissingAndUnknownKeysKeepTheFields) {
    Everything read = Filled();
    // Inside the nested record the same rule holds: level becomes 9 and name stays "nested".
    ASSERT_TRUE(FromJson(R"({"i32":5,"unknown":[1,2],"inner":{"level":9}})", read));
    Everything expected = Filled();
    expected.i32 = 5;
    expected.inner.level = 9;
    EXPECT_EQ(read, expected);
}

TEST(RecordJsonTest, WrongTypeLeavesThatFieldAndReportsFalse) {
    // Several values are just out of range: 128 for an int8_t, 2147483648 for an int32_t, and 1e39
    // for a float, whose largest value is about 3.4e38. The containers begin with a good element
    // and end with a bad one, so the old content must survive whole instead of being half
    // replaced.
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"flag", "1"},
        {"i8", "128"},
        {"u8", "-1"},
        {"i32", "2147483648"},
        {"u32", "1.5"},
        {"i64", "\"5\""},
        {"u64", "-1"},
        {"f", "1e39"},
        {"d", "true"},
        {"text", "7"},
        {"side", "\"Inventory\""},
        {"list", "[1,\"a\"]"},
        {"table", "[1]"},
        {"table", "{\"a\":1,\"b\":\"x\"}"},
        {"present", "\"x\""},
        {"inner", "3"},
        {"inners", "[{\"name\":1}]"},
    };
    for (const auto& c : cases) {
        // The i8 row, for example, gives {"i8":128,"tag":"later"}, with the good field placed
        // after the bad one.
        const std::string text = std::string("{\"") + c.key + "\":" + c.value + ",\"tag\":\"later\"}";
        Everything read = Filled();
        EXPECT_FALSE(FromJson(text, read)) << text;
        Everything expected = Filled();
        expected.tag = "later"; // fields after the bad one are still read
        EXPECT_EQ(read, expected) << text;
    }
}

TEST(RecordJsonTest, TextThatIsNotARecordLeavesItUntouched) {
    // The fifth text starts with a complete record, and its tag must still not be applied, so the
    // whole text has to be checked before a field is touched. The last one holds a byte that is
    // not valid UTF-8.
    for (const char* text : {"", "{", "[1]", "5", "{\"tag\":\"x\"} trailing", "{\"tag\":\"\xff\"}"}) {
        Everything read = Filled();
        EXPECT_FALSE(FromJson(text, read)) << text;
        EXPECT_EQ(read, Filled()) << text;
    }
}

// A member no codec knows travels as a supported stand-in.
struct WithSet {
    std::set<std::string> names;

    // The direction is known at compile time. When writing, the set is copied into the list before
    // the visitor sees it; when reading, the visitor fills the list first and the set is rebuilt
    // from it. The visitor call must therefore stay between the two steps.
    template <class V> void Fields(V& v) {
        std::vector<std::string> list;
        if constexpr (!V::LOADING) list.assign(names.begin(), names.end());
        v("names", list);
        if constexpr (V::LOADING) names = {list.begin(), list.end()};
    }
};

TEST(RecordJsonTest, FieldsCanConvertThroughAStandIn) {
    EXPECT_EQ(ToJson(WithSet{{"b", "a"}}), R"({"names":["a","b"]})");
    WithSet read;
    // The repeated "z" collapses when the list becomes a set again.
    ASSERT_TRUE(FromJson(R"({"names":["z","y","z"]})", read));
    EXPECT_EQ(read.names, (std::set<std::string>{"y", "z"}));
}

TEST(JsonValueTest, ParsesAndDumpsCompactText) {
    // Objects keep their key order and even repeated keys. The two large integers are the ends of
    // the unsigned and signed 64-bit ranges and must not pass through a double, which would round
    // the first.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"( { "b" : 1 , "a" : [ true , null , -2.5 ] } )", R"({"b":1,"a":[true,null,-2.5]})"},
        {R"("\u00e9\n\"\\\u0001")", "\"\xc3\xa9\\n\\\"\\\\\\u0001\""},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1e300", "1e+300"},
        {R"({"k":1,"k":2})", R"({"k":1,"k":2})"},
    };
    for (const auto& c : cases) {
        const auto value = ParseJson(c.in);
        ASSERT_TRUE(value) << c.in;
        EXPECT_EQ(DumpJson(*value), c.out);
    }
    // JSON has no way to write infinity, so null takes its place.
    EXPECT_EQ(DumpJson(JsonValue(std::numeric_limits<double>::infinity())), "null");
    // A byte that is not valid UTF-8 is replaced by U+FFFD, so the output stays valid text.
    EXPECT_EQ(DumpJson(JsonValue("bad \xff byte")), "\"bad \xef\xbf\xbd byte\"");
}

TEST(JsonValueTest, RefusesNestingPastTheLimit) {
    // A depth of 2 gives [[]].
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ParseJson(nested(JSON_MAX_DEPTH)));
    EXPECT_FALSE(ParseJson(nested(JSON_MAX_DEPTH + 1)));
    // Far past the limit the parser must still return a refusal and not run out of stack.
    EXPECT_FALSE(ParseJson(nested(100000)));
}

} // namespace
} // namespace eng
