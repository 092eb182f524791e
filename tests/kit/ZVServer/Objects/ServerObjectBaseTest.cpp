/*
 * Tests how a record fills its mapped fields from a decoded JSON table and writes them back. Most
 * cases parse a small table into a Gadget and read one key through GetMappedValue, which shows a
 * conversion or a kept default as a single value. Others parse twice, parse in two steps with
 * Populate, clone a record, or generate a table with and without the upload filter. Key
 * registrations are made per class and shared by its records, and the fixture resets global state
 * around each test.
 */
#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVServer/Server/ServerObjectMappings.hpp"
#include "tests/kit/ZVServer/Objects/TestRecords.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVServer::test {
namespace {

class ServerObjectBaseTest : public ::testing::Test {
protected:
    // Resetting before as well as after keeps out whatever another suite in the same process left
    // behind.
    ServerObjectBaseTest() { eng::ResetAllStatics(); }
    ~ServerObjectBaseTest() override { eng::ResetAllStatics(); }
};

// A row whose conversion is refused names one of the unchanged values as its expected result.
struct Conversion {
    const char* key;
    Value input;
    Value expected;
};

// Every field kind from every decoded JSON kind; defaults are 7 / "none" / true / {"kept": 1}.
TEST_F(ServerObjectBaseTest, EveryFieldKindConvertsFromEveryJsonKindOrKeepsItsValue) {
    // Larger than the int32 maximum of 2147483647, so it must be refused for count but fits stamp.
    const std::int64_t big = 5000000000;
    // These repeat the defaults of Gadget, so a default changed there has to be changed here too.
    const Value unchangedName("none");
    const Value unchangedInt(std::int32_t{7});
    const Value unchangedLong(std::int64_t{7});
    const Value unchangedFloat(7.0f);
    const Value unchangedTable(Hashtable{{"kept", 1}});
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text has to
    // be a whole number to reach an integer field, so "1.5" is refused although 2.5f is rounded.
    // Null leaves name as it was but clears nickname, and active takes nothing but a boolean.
    const std::vector<Conversion> cases = {
        {"name", "abc", "abc"},
        {"name", 42, "42"},
        {"name", big, "5000000000"},
        {"name", 1.25f, "1.25"},
        {"name", true, unchangedName},
        {"name", Hashtable{}, unchangedName},
        {"name", ArrayList{}, unchangedName},
        {"name", Value(), unchangedName},
        {"nickname", 42, "42"},
        {"nickname", Value(), Value()},
        {"count", 5, 5},
        {"count", std::int64_t{5}, 5},
        {"count", big, unchangedInt},
        {"count", 2.5f, 2},
        {"count", 3.5f, 4},
        {"count", -2.5f, -2},
        {"count", 3e9f, unchangedInt},
        {"count", "12", 12},
        {"count", "-3", -3},
        {"count", "1.5", unchangedInt},
        {"count", "abc", unchangedInt},
        {"count", "99999999999", unchangedInt},
        {"count", true, unchangedInt},
        {"count", Hashtable{}, unchangedInt},
        {"count", 5.0, unchangedInt}, // a double is no JSON number kind
        {"stamp", 5, std::int64_t{5}},
        {"stamp", big, big},
        {"stamp", 2.5f, std::int64_t{2}},
        {"stamp", 1e30f, unchangedLong},
        {"stamp", "1700000000000", std::int64_t{1700000000000}},
        {"stamp", "x", unchangedLong},
        {"stamp", false, unchangedLong},
        {"weight", 3, 3.0f},
        {"weight", big, 5e9f},
        {"weight", 0.5f, 0.5f},
        {"weight", "1.25", 1.25f},
        {"weight", "1e3", 1000.0f},
        {"weight", "nan", unchangedFloat},
        {"weight", "abc", unchangedFloat},
        {"weight", true, unchangedFloat},
        {"active", false, false},
        {"active", 0, true},
        {"active", "false", true},
        {"extra", Hashtable{{"a", 1}}, Hashtable{{"a", 1}}},
        {"extra", "x", unchangedTable},
        {"extra", ArrayList{1}, unchangedTable},
    };
    for (const Conversion& row : cases) {
        // A new record per row keeps an earlier conversion from passing as this row's default.
        Gadget gadget;
        Hashtable json;
        json.Set(row.key, row.input);
        gadget.ParseResponse(json, true);
        EXPECT_EQ(gadget.GetMappedValue(row.key), row.expected)
            << row.key << " from " << testing::PrintToString(row.input);
    }
}

// The expected value is written as JSON text, and keepEmptyArrays picks which rule applies to an
// empty or unusable array.
struct ListCase {
    const char* json;
    bool keepEmptyArrays;
    const char* key;
    const char* expected;
};

TEST_F(ServerObjectBaseTest, ArraysNestedRecordsAndDictionariesFollowTheirRules) {
    // An unusable list element keeps its place with a blank value, so "x" and 5000000000 both
    // become 0 in levels, while an unusable dictionary entry such as "bad" is left out. Junk where
    // a record belongs gives a record with default values, but a missing part stays empty.
    const std::vector<ListCase> cases = {
        {R"({"tags": []})", false, "tags", R"(["default"])"},
        {R"({"tags": []})", true, "tags", R"([])"},
        {R"({"tags": "x"})", false, "tags", R"(["default"])"},
        {R"({"tags": "x"})", true, "tags", R"([])"},
        {R"({"tags": ["a", 5, null, true]})", false, "tags", R"(["a", "5", "", ""])"},
        {R"({})", false, "levels", "null"},
        {R"({"levels": [1, 2.5, "3", "x", 5000000000]})", false, "levels", "[1, 2, 3, 0, 0]"},
        {R"({"scales": [1, "0.5", false]})", false, "scales", "[1.0, 0.5, 0.0]"},
        {R"({"parts": [{"label": "a"}, "junk"]})", false, "parts",
         R"([{"label": "a", "size": 1}, {"label": "plain", "size": 1}])"},
        {R"({"part": "junk"})", false, "part", R"({"label": "plain", "size": 1})"},
        {R"({})", false, "part", "{}"},
        {R"({"stock": {"new": 2, "old": "3", "bad": "x", "gone": null, "f": 2.5}})", false, "stock",
         R"({"new": 2, "old": 3, "f": 2})"},
        {R"({"stock": [1]})", false, "stock", R"({"old": 1})"},
    };
    for (const ListCase& row : cases) {
        Gadget gadget;
        gadget.ParseResponseInternal(Table(row.json), row.keepEmptyArrays);
        // Decoding the expected text makes its spelling matter: 1.0 becomes a float and 1 an int,
        // as the scales and levels rows need.
        const Value expected = Server::JSON::JsonDecode(std::string_view(row.expected));
        EXPECT_EQ(gadget.GetMappedValue(row.key), expected)
            << row.json << (row.keepEmptyArrays ? " (kept)" : "");
    }
}

TEST_F(ServerObjectBaseTest, ANestedRecordKeepsTheValuesOfKeysItsNewTableLacks) {
    Gadget gadget;
    gadget.ParseResponse(Table(R"({"part": {"label": "x", "size": 3}})"), true);
    // Holding the first record keeps it alive, so a replacement could not reuse its address and
    // pass the pointer check below.
    const std::shared_ptr<Part> first = gadget.part;
    gadget.ParseResponse(Table(R"({"part": {"size": 5}})"), true);
    // The second table updates the same record in place, so code that kept a pointer to the part
    // sees size go from 3 to 5.
    ASSERT_EQ(gadget.part, first);
    EXPECT_EQ(gadget.part->label, "x");
    EXPECT_EQ(gadget.part->size, 5);
    EXPECT_TRUE(gadget.part->IsPopulated());
}

TEST_F(ServerObjectBaseTest, WritingBackKeepsTableOrderDropsUnmappedKeysAndFiltersUploadsAtEveryLevel) {
    Gadget gadget;
    gadget.ParseResponse(Table(R"({"object_id": "g1", "junk": 1, "name": "n", "count": 2,
                                   "part": {"label": "p", "size": 9}, "parts": [{"label": "q", "size": 4}]})"),
                         true);

    const Hashtable all = gadget.GenerateHashTable(false);
    std::vector<std::string> keys;
    for (const auto& [key, value] : all)
        keys.push_back(key);
    // The order comes from the mappings and not from the JSON, with the shared record keys ahead
    // of Gadget's own. Keys that were not received are written too, and "junk" has no mapping and
    // disappears.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"object_id", "object_type", "deleted_on", "created_on", "updated_on",
                                        "name", "nickname", "count", "stamp", "weight", "active", "extra",
                                        "part", "tags", "levels", "scales", "parts", "stock"}));
    EXPECT_EQ(Server::ServerObjectMappings::GetKeys(typeid(Gadget)), keys);

    // The size is dropped from part and from the element of parts as well, which shows the filter
    // reaching into nested records.
    EXPECT_EQ(
        Value(gadget.GenerateHashTable(true)),
        Value(Table(R"({"name": "n", "count": 2, "part": {"label": "p"}, "parts": [{"label": "q"}]})")));
    Note note;
    note.ParseResponse(Table(R"({"object_id": "n1", "text": "t"})"), true);
    // Neither of the parsed keys of a Note is meant for upload, so the result is an empty table.
    EXPECT_TRUE(note.GenerateHashTable(true).Empty());
}

TEST_F(ServerObjectBaseTest, APartialParseReadsTheIdentityAndPopulateParsesTheRestOnce) {
    Gadget gadget;
    gadget.ParseResponse(Table(R"({"object_id": "g1", "updated_on": 5, "name": "n"})"), false);
    EXPECT_EQ(gadget.objectID, "g1");
    EXPECT_EQ(gadget.updatedOn, 5);
    // The name was in the table but a partial parse leaves it at its default until Populate runs.
    EXPECT_EQ(gadget.name, "none");
    EXPECT_FALSE(gadget.IsPopulated());

    gadget.Populate();
    EXPECT_EQ(gadget.name, "n");
    // A local change shows whether the second Populate parses again: if it did, the name would go
    // back to "n".
    gadget.name = "changed";
    gadget.Populate();
    EXPECT_EQ(gadget.name, "changed");
}

TEST_F(ServerObjectBaseTest, CloneCopiesEveryMappedValueKeepingEmptyArrays) {
    Gadget source;
    source.ParseResponse(Table(R"({"object_id": "s", "count": 3, "tags": [], "part": {"label": "c"}})"),
                         true);
    // An empty list is the hard case: under the rule that an empty array keeps the default, the
    // copy would end up with ["default"].
    source.tags.clear();
    Gadget copy;
    copy.Clone(source);
    // Comparing the generated tables covers the mapped keys in one check, including ones added to
    // Gadget later.
    EXPECT_EQ(Value(copy.GenerateHashTable(false)), Value(source.GenerateHashTable(false)));
    EXPECT_TRUE(copy.tags.empty());
    // The nested record is duplicated, so changing the copy's part leaves the source's alone.
    EXPECT_NE(copy.part, source.part);
}

// Counts how often its mappings are requested, which a record's fields alone would not reveal.
class Counted : public ServerObjectBase {
public:
    static inline int s_registrations = 0;
    std::int32_t value = 0;
    void AddMappings() override {
        ++s_registrations;
        AddMapping("value", &Counted::value);
    }
};

TEST_F(ServerObjectBaseTest, AClassRegistersItsKeysOnceHoweverManyRecordsParse) {
    // The counter is an ordinary class static, so the test sets it to zero itself.
    Counted::s_registrations = 0;
    for (int i = 0; i < 3; ++i) {
        Counted counted;
        counted.ParseResponse(Table(R"({"value": 4})"), true);
        // The second and third records still read their value, which shows that they use the
        // mappings registered by the first.
        EXPECT_EQ(counted.value, 4);
    }
    EXPECT_EQ(Counted::s_registrations, 1);
}

} // namespace
} // namespace ZVServer::test
