/*
 * Covers Value, a variant holding null, booleans, numbers, text or nested containers, together
 * with its Hashtable and ArrayList containers. The tests go from construction and conversion to
 * equality and copying, then to the table's ordering, lookup and typed getters. Two rules run
 * through them: a value's kind is part of its identity, and a failed conversion or lookup gives
 * the caller's default or null. Including ValuePrint.hpp lets a failed comparison print the values
 * in readable form.
 */
#include "kit/ZVCore/Utils/Value.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// The C++ type picks the kind, not the size of the number: 7u and uint64_t{7} become Long although
// 7 would fit an Int. The largest uint64_t does not fit a signed 64-bit integer and falls back to
// Double. A null char pointer becomes Null instead of being read as text.
TEST(Value, LiteralsPickTheirKind) {
    const struct {
        Value value;
        ValueKind kind;
    } cases[] = {
        {Value(), ValueKind::Null},
        {nullptr, ValueKind::Null},
        {true, ValueKind::Bool},
        {7, ValueKind::Int},
        {static_cast<short>(7), ValueKind::Int},
        {static_cast<uint8_t>(7), ValueKind::Int},
        {int64_t{7}, ValueKind::Long},
        {7u, ValueKind::Long},
        {uint64_t{7}, ValueKind::Long},
        {std::numeric_limits<uint64_t>::max(), ValueKind::Double},
        {1.5f, ValueKind::Float},
        {1.5, ValueKind::Double},
        {"text", ValueKind::String},
        {static_cast<const char*>(nullptr), ValueKind::Null},
        {std::string("text"), ValueKind::String},
        {std::string_view("text"), ValueKind::String},
        {Hashtable{}, ValueKind::Hashtable},
        {ArrayList{}, ValueKind::ArrayList},
        {Value::Unsupported("enum"), ValueKind::Unsupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.Kind(), c.kind) << static_cast<int>(c.kind);
}

TEST(Value, ConversionsAcceptNumbersBoolsAndNumberText) {
    const struct {
        Value value;
        int32_t asInt;
        int64_t asLong;
        double asDouble;
        bool asBool;
    } cases[] = {
        // Defaults are -1 / -1 / -1.0 / false below.
        {42, 42, 42, 42.0, true},
        {int64_t{5000000000}, -1, 5000000000, 5e9, true},
        {2.5f, 2, 2, 2.5, true},
        {3.5, 4, 4, 3.5, true},
        {-2.5, -2, -2, -2.5, true},
        {2.6, 3, 3, 2.6, true},
        {0.0, 0, 0, 0.0, false},
        {1e30, -1, -1, 1e30, true},
        {true, 1, 1, 1.0, true},
        {" 12 ", 12, 12, 12.0, false},
        {"+7", 7, 7, 7.0, false},
        {"1.5", -1, -1, 1.5, false},
        {"TRUE", -1, -1, -1.0, true},
        {"+-1", -1, -1, -1.0, false},
        {"abc", -1, -1, -1.0, false},
        {Value(), -1, -1, -1.0, false},
        {Hashtable{{"a", 1}}, -1, -1, -1.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.value.Kind()));
        EXPECT_EQ(c.value.ToInt(-1), c.asInt);
        EXPECT_EQ(c.value.ToLong(-1), c.asLong);
        EXPECT_DOUBLE_EQ(c.value.ToDouble(-1.0), c.asDouble);
        EXPECT_EQ(c.value.ToBool(false), c.asBool);
    }
    // 1e300 is finite as a double but beyond the range of float, so the default comes back instead
    // of infinity.
    EXPECT_FLOAT_EQ(Value(1e300).ToFloat(-1.0f), -1.0f);
    // ToString reads text and does not format: a number gives the default.
    EXPECT_EQ(Value(5).ToString("none"), "none");
    EXPECT_EQ(Value("five").ToString("none"), "five");
}

TEST(Value, EqualityIsByKindAndContent) {
    EXPECT_EQ(Value(1), Value(1));
    EXPECT_NE(Value(1), Value(int64_t{1}));
    EXPECT_NE(Value(1.0f), Value(1.0));
    EXPECT_NE(Value(), Value(false));
    EXPECT_EQ(Value(ArrayList{1, "x", Hashtable{{"k", true}}}),
              Value(ArrayList{1, "x", Hashtable{{"k", true}}}));
    EXPECT_NE(Value(ArrayList{1, 2}), Value(ArrayList{2, 1}));
    // Tables compare by content whatever the insertion order, while the lists above differ as soon
    // as their order does.
    EXPECT_EQ((Hashtable{{"a", 1}, {"b", 2}}), (Hashtable{{"b", 2}, {"a", 1}}));
    EXPECT_NE((Hashtable{{"a", 1}}), (Hashtable{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(Value::Unsupported("enum"), Value::Unsupported("enum"));
}

TEST(Value, CopiesAreDeepAndSelfNestedAssignmentIsSafe) {
    Value original = Hashtable{{"list", ArrayList{1, 2}}};
    Value copy = original;
    // Changing the inner list of the copy must leave the original at two items; a shared list
    // would make both count three.
    copy.AsHashtable()->Find("list")->AsArrayList()->Add(3);
    EXPECT_EQ(original.AsHashtable()->GetArrayList("list")->Count(), 2);
    EXPECT_EQ(copy.AsHashtable()->GetArrayList("list")->Count(), 3);

    Value nested = ArrayList{Value(ArrayList{"inner"})};
    // The source lives inside the value being overwritten, so the assignment must take it over
    // before the old list is released. The move two lines below puts the same demand on move
    // assignment.
    nested = (*nested.AsArrayList())[0];
    EXPECT_EQ(nested, Value(ArrayList{"inner"}));
    nested = std::move((*nested.AsArrayList())[0]);
    EXPECT_EQ(nested, Value("inner"));

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.IsNull()); // a moved-from value reads as null
    EXPECT_TRUE(moved.IsHashtable());
}

TEST(Hashtable, KeepsInsertionOrderAndReplacesInPlace) {
    Hashtable table{{"b", 1}, {"a", 2}, {"c", 3}};
    // Setting an existing key changes its value but keeps its position, so "a" stays second and
    // the order reads "bacd".
    table.Set("a", "replaced");
    table["d"] = 4;
    std::string order;
    for (const auto& [key, value] : table)
        order += key;
    EXPECT_EQ(order, "bacd");
    EXPECT_EQ(table.GetString("a"), "replaced");
    EXPECT_TRUE(table.Remove("b"));
    EXPECT_FALSE(table.Remove("b"));
    EXPECT_EQ(table.begin()->first, "a");
}

// Crosses the size where the key index takes over, with removals on both sides of it.
TEST(Hashtable, LookupsStayRightAcrossTheIndexThreshold) {
    Hashtable table;
    for (int i = 0; i < 40; ++i)
        table.Set("k" + std::to_string(i), i);
    // Removes k0, k3 and so on up to k39, 14 of the 40 keys, leaving 26. The next loop overwrites
    // those in place and appends the removed ones again at the end.
    for (int i = 0; i < 40; i += 3)
        EXPECT_TRUE(table.Remove("k" + std::to_string(i)));
    for (int i = 0; i < 40; ++i)
        table.Set("k" + std::to_string(i), i * 10);
    ASSERT_EQ(table.Count(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(table.GetInt("k" + std::to_string(i), -1), i * 10) << i;
    // Removing from the front shifts the remaining entries each time, so lookups must follow. The
    // re-added keys stand last, which leaves k36 and k39.
    while (table.Count() > 2)
        table.Remove(table.begin()->first);
    EXPECT_EQ(table.GetInt("k39", -1), 390);
    EXPECT_FALSE(table.ContainsKey("k0"));
}

// A table built from its members at once must equal one built by Set, repeated keys and order included, on
// both sides of the index threshold.
TEST(Hashtable, BuiltFromMembersMatchesSetOneByOne) {
    for (const int count : {3, 40}) {
        std::vector<Hashtable::Entry> members;
        Hashtable bySet;
        for (int i = 0; i < count; ++i) {
            // Odd numbers reuse keys. With count 3 the keys are k0, k0, k2, so the table ends with
            // k0 = 1 and k2 = 2: the later value wins but the first position stays.
            const std::string key = "k" + std::to_string(i % 2 == 0 ? i : i / 3);
            members.emplace_back(key, i);
            bySet.Set(key, i);
        }
        const Hashtable built(std::move(members));
        ASSERT_EQ(built.Count(), bySet.Count()) << count;
        auto expected = bySet.begin();
        for (const auto& [key, value] : built) {
            EXPECT_EQ(key, expected->first);
            EXPECT_EQ(value, expected->second) << key;
            // Comparing addresses proves that Find reaches the very entry being iterated, not an
            // equal value elsewhere.
            EXPECT_EQ(built.Find(key), &value) << key;
            ++expected;
        }
    }
}

TEST(Hashtable, TypedGettersFallBackToTheDefault) {
    const Hashtable table{
        {"n", 5}, {"s", "text"}, {"t", Hashtable{{"x", 1}}}, {"l", ArrayList{1}}, {"nil", nullptr}};
    EXPECT_EQ(table.GetInt("n", -1), 5);
    EXPECT_EQ(table.GetInt("missing", -1), -1);
    EXPECT_EQ(table.GetInt("s", -1), -1);
    EXPECT_EQ(table.GetString("n", "d"), "d");
    // A key that holds null is treated like a missing one and gives the default.
    EXPECT_EQ(table.GetString("nil", "d"), "d");
    EXPECT_NE(table.GetHashtable("t"), nullptr);
    EXPECT_EQ(table.GetHashtable("l"), nullptr);
    EXPECT_NE(table.GetArrayList("l"), nullptr);
    EXPECT_EQ(ArrayList{1}.At(1), nullptr);
    EXPECT_EQ(ArrayList{1}.At(-1), nullptr);
}

} // namespace
} // namespace ZVCore
