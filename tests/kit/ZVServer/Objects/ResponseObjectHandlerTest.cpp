/*
 * Tests how a decoded server answer is sorted into hits, an order and helper objects, and how
 * lookups then choose between the cache and the answer's own records. The fixture registers a
 * record class per type tag and owns one cache; a case parses JSON into a handler bound to that
 * cache and then queries it. Some cases first place records in the cache, or remove them
 * afterwards, to show which source a lookup used. The rest cover searches merged into an answer,
 * deleted hits, published extra data and loading from a saved table.
 */
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"
#include "tests/kit/ZVServer/Objects/TestRecords.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace ZVServer::test {
namespace {

using Server::CacheSearchCriteria;
using Server::ResponseObjectHandler;
using Server::ServerCache;
using Server::ServerObjectFactory;
using Strings = std::vector<std::string>;

// The members work on one cache per test, so a record planted before or removed after an answer is
// built affects that answer's lookups.
class ResponseObjectHandlerTest : public ::testing::Test {
protected:
    ResponseObjectHandlerTest() {
        // The reset comes before the registrations so that they start from clear global state. The
        // cache is already built by then, because member initialisers run before the constructor
        // body.
        eng::ResetAllStatics();
        ServerObjectFactory::RegisterType<Note>("player");
        ServerObjectFactory::RegisterType<Gadget>("game");
        ServerObjectFactory::RegisterType<OtherNote>("other");
    }
    ~ResponseObjectHandlerTest() override { eng::ResetAllStatics(); }

    ResponseObjectHandler Answer(std::string_view json) {
        return ResponseObjectHandler(Table(json), m_cache);
    }

    // Puts a record straight into the cache without parsing. The id goes into both the record and
    // the cache key so the two agree, and updatedOn decides whether a later answer counts as
    // newer.
    std::shared_ptr<Note> Stored(const std::string& id, std::string text, std::int64_t updatedOn = 0) {
        auto note = std::make_shared<Note>();
        note->objectID = id;
        note->text = std::move(text);
        note->updatedOn = updatedOn;
        m_cache->SetObject(id, note);
        return note;
    }

    std::shared_ptr<ServerCache> m_cache = ServerCache::Create(nullptr);
};

// One answer and the three id lists expected from it. Order may be longer than hits, since it also
// keeps ids whose record could not be made.
struct Normalised {
    const char* what;
    const char* resources;
    Strings order;
    Strings hits;
    Strings helpers;
};

TEST_F(ResponseObjectHandlerTest, ResourcesAreNormalisedIntoHitsOrderAndHelpers) {
    // The form of "order" matters: when it is missing, the hits are ignored, but when it is null,
    // the order is built from the hits. A non-text entry such as 7 becomes "" and still counts. In
    // the last row object_id names the key "hits", so that id enters the order, but its value 5
    // cannot become a record.
    const Normalised cases[] = {
        {"a bare record",
         R"({"object_id": "X", "X": {"object_type": "player", "object_id": "X"}})",
         {"X"},
         {"X"},
         {}},
        {"the settings answer", R"({"settings": {"name": "s"}})", {}, {}, {"settings"}},
        {"only the settings helper is tagged as the settings document",
         R"({"hits": {}, "order": [], "helper_objects": {"settings": {}, "more": {"object_type": "other"}}})",
         {},
         {},
         {"settings", "more"}},
        {"an order key without a hit",
         R"({"hits": {"A": {"object_type": "player"}}, "order": ["A", "B"]})",
         {"A", "B"},
         {"A"},
         {}},
        {"hits without an order", R"({"hits": {"A": {"object_type": "player"}}})", {}, {}, {}},
        {"a null order",
         R"({"hits": {"A": {"object_type": "player"}, "B": {"object_type": "other"}}, "order": null})",
         {"A", "B"},
         {"A", "B"},
         {}},
        {"three keys are standard enough: the stray one is ignored",
         R"({"hits": {}, "order": [], "stray": {"object_type": "player"}})",
         {},
         {},
         {}},
        {"more than three keys: a stray record becomes a helper",
         R"({"hits": {}, "order": [], "creation_key": "k", "stray": {"object_type": "player"}})",
         {},
         {},
         {"stray"}},
        {"untagged, unknown and malformed hits still count in the order",
         R"({"hits": {"A": {}, "B": {"object_type": "nope"}, "C": 5, "D": {"object_type": 3}}, "order": ["A", "B", "C", "D", 7]})",
         {"A", "B", "C", "D", ""},
         {},
         {}},
        {"hostile shapes",
         R"({"hits": 5, "order": "x", "helper_objects": [], "object_id": "hits", "a": 1})",
         {"hits"},
         {},
         {}},
    };
    for (const Normalised& row : cases) {
        ResponseObjectHandler answer = Answer(row.resources);
        EXPECT_EQ(answer.GetOrder(), row.order) << row.what;
        EXPECT_EQ(answer.GetHitObjectIDs(), row.hits) << row.what;
        EXPECT_EQ(answer.GetHelperObjectIDs(), row.helpers) << row.what;
        // The number of hits is the length of the order, not the number of records: order A, B
        // with a record for A alone gives 2 here and 1 below.
        EXPECT_EQ(answer.GetNumHits(), static_cast<int>(row.order.size())) << row.what;
        EXPECT_EQ(answer.GetNumHitIDs(), static_cast<int>(row.hits.size())) << row.what;
    }
}

TEST_F(ResponseObjectHandlerTest, HitsAndHelpersBecomeRecordsOfTheirTaggedClasses) {
    ResponseObjectHandler bare = Answer(R"({"object_id": "X", "X": {"object_type": "player", "text": "t"}})");
    EXPECT_EQ(bare.GetObjectId(), "X");
    ASSERT_NE(bare.GetHit<Note>("X"), nullptr);
    EXPECT_EQ(bare.GetHit<Note>("X")->text, "t");
    // Asking for the wrong class gives null, so a caller can probe a hit's type by lookup.
    EXPECT_EQ(bare.GetHit<Gadget>("X"), nullptr);
    EXPECT_EQ(bare.GetHelperObject("object_id"), nullptr);
    // The order holds one id, so 1 is just past the end; indexes outside the range give null on
    // both sides.
    EXPECT_EQ(bare.GetHitFromIndex(1), nullptr);
    EXPECT_EQ(bare.GetHitFromIndex(-1), nullptr);

    ResponseObjectHandler settings = Answer(
        R"({"hits": {}, "order": [], "helper_objects": {"settings": {"object_type": "player", "name": "s"},
                   "more": {"object_type": "other"}}})");
    const auto document = settings.GetHelperObject<Gadget>();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->objectID, "settings");
    // The document was sent tagged "player", yet it becomes a Gadget of type "game": for this
    // helper the key settles the class. The helper "more" beside it keeps the class of its own
    // tag.
    EXPECT_EQ(document->objectType, "game");
    EXPECT_EQ(document->name, "s");
    const auto more = settings.GetHelperObject<OtherNote>("more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->objectType, "other");
    EXPECT_EQ(settings.GetObjectId(), std::nullopt);
}

TEST_F(ResponseObjectHandlerTest, ExtraDataOverridesTheCreationKeyAndIsPublishedOnce) {
    std::vector<Hashtable> published;
    // The sink belongs to the class and not to one handler, so it sees the later answers in this
    // test too. It holds the local vector by reference and must not be called after the test
    // returns.
    ResponseObjectHandler::SetExtraDataSink([&](const Hashtable& extra) { published.push_back(extra); });

    ResponseObjectHandler answer = Answer(
        R"({"hits": {}, "order": [], "creation_key": "top", "extra_data": {"creation_key": "inner", "x": 1}})");
    EXPECT_EQ(answer.GetCreationKey(), "inner");
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(Value(published[0]), Value(Table(R"({"creation_key": "inner", "x": 1})")));

    EXPECT_EQ(Answer(R"({"hits": {}, "order": [], "creation_key": "top"})").GetCreationKey(), "top");
    // A null inside extra_data still overrides: the key ends up unset and does not fall back to
    // "top".
    EXPECT_EQ(
        Answer(R"({"hits": {}, "order": [], "creation_key": "top", "extra_data": {"creation_key": null}})")
            .GetCreationKey(),
        std::nullopt);
    // The first and third answers carried extra_data and the second did not, which makes two.
    EXPECT_EQ(published.size(), 2u);
}

TEST_F(ResponseObjectHandlerTest, LookupsPreferTheCachedRecordAndFallBackToTheAnswersOwn) {
    Stored("A", "stored", 10);
    ResponseObjectHandler answer =
        Answer(R"({"hits": {"A": {"object_type": "player", "text": "older", "updated_on": 5},
                                                       "B": {"object_type": "player", "text": "b"}}, "order": ["A", "B"]})");
    // The stored record is newer, so it stays and answers; the answer still holds what it was sent.
    EXPECT_EQ(answer.GetHit<Note>("A")->text, "stored");
    // This lookup skips the cache, so it shows the older text that the answer itself carried.
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(answer.GetCacheFallbackObject("A"))->text, "older");

    // With both records gone from the cache, the lookups below can be answered only from the
    // handler's own copies.
    m_cache->RemoveObject("B");
    m_cache->RemoveObject("A");
    ASSERT_NE(answer.GetHit<Note>("B"), nullptr);
    EXPECT_EQ(answer.GetHit<Note>("B")->text, "b");
    // Index 0 resolves through the order to "A", and now gives the text that the cached record hid
    // before.
    EXPECT_EQ(answer.GetHitFromIndex<Note>(0)->text, "older");
}

TEST_F(ResponseObjectHandlerTest, TypedHelperLookupsKeepArrivalOrder) {
    ResponseObjectHandler answer = Answer(R"({"hits": {}, "order": [], "helper_objects": {
        "a": {"object_type": "player", "text": "a"}, "b": {"object_type": "other", "text": "b"},
        "c": {"object_type": "player", "text": "c"}}})");
    EXPECT_EQ(answer.GetHelperObject<Note>()->text, "a");
    EXPECT_EQ(answer.GetHelperObject<OtherNote>()->text, "b");
    Strings texts;
    // The list accepts any record usable as a Note, so the OtherNote "b" is included; the
    // dictionary below takes the exact class and leaves it out.
    for (const auto& note : answer.GetHelperObjects<Note>())
        texts.push_back(note->text);
    EXPECT_EQ(texts, (Strings{"a", "b", "c"}));
    const auto exact = answer.GetHelperObjectsDictionary<Note>();
    EXPECT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact.count("b"), 0u);
    // No helper of that class exists, and the lookup without an id gives null for it.
    EXPECT_EQ(answer.GetHelperObject<Gadget>(), nullptr);
}

TEST_F(ResponseObjectHandlerTest, MergingASearchPutsCachedRecordsFirstAndDropsRemovedClientRecords) {
    Stored("X", "t");
    Stored("Y", "t");
    Stored("Z", "u");
    ResponseObjectHandler answer =
        Answer(R"({"hits": {"A": {"object_type": "player", "text": "t"}}, "order": ["A"]})");
    CacheSearchCriteria search = CacheSearchCriteria::Of<Note>();
    // X and Y match this from the cache, and so does the text of A, which must still appear once
    // in the order. Z matches only the helper search.
    search.fieldData["text"] = "t";
    CacheSearchCriteria helpers = CacheSearchCriteria::Of<Note>();
    helpers.fieldData["text"] = "u";

    answer.SearchCache(search, std::vector<CacheSearchCriteria>{helpers});
    // Cached matches go in front of what the server sent, with Y ahead of X although X was stored
    // first.
    EXPECT_EQ(answer.GetOrder(), (Strings{"Y", "X", "A"}));
    EXPECT_EQ(answer.GetHelperObjectIDs(), (Strings{"Z"}));

    // This record is created by the cache, which also gives it its id; its text is set before the
    // next search so that it matches.
    const auto local = m_cache->CreateServerObject<Note>();
    local->text = "t";
    answer.SearchCache(search, std::nullopt);
    EXPECT_EQ(answer.GetOrder(), (Strings{local->objectID, "Y", "X", "A"}));
    // Both records leave the cache, but the next search drops only the locally created id. X stays
    // in the order because it is not a client record.
    m_cache->RemoveObject(local->objectID);
    m_cache->RemoveObject("X");
    answer.SearchCache(search, std::nullopt);
    EXPECT_EQ(answer.GetOrder(), (Strings{"Y", "X", "A"}));
}

TEST_F(ResponseObjectHandlerTest, DeletedHitsCanBeDropped) {
    ResponseObjectHandler answer = Answer(R"({"hits": {"A": {"object_type": "player"},
                                                       "B": {"object_type": "player", "deleted_on": 5}}, "order": ["A", "B"]})");
    // Dropping is a separate step that the caller asks for, and it takes B out of both the order
    // and the hits, so the two stay in step.
    answer.RemoveDeletedHits();
    EXPECT_EQ(answer.GetOrder(), (Strings{"A"}));
    EXPECT_EQ(answer.GetHitObjectIDs(), (Strings{"A"}));
}

TEST_F(ResponseObjectHandlerTest, TheTableFormReadsBackAgainstTheCache) {
    Stored("A", "a");
    ResponseObjectHandler answer(m_cache);
    // The table carries ids without record bodies, so the handler depends on the cache for the
    // objects.
    answer.LoadFromHashtable(Table(R"({"creation_time": 12, "creation_key": "k", "order": ["A", "Q"],
                                       "hit_ids": ["A", "Q"], "helper_object_ids": ["H"]})"));
    EXPECT_EQ(answer.GetCreationTime(), 12);
    EXPECT_EQ(answer.GetCreationKey(), "k");
    EXPECT_EQ(answer.GetHit<Note>("A")->text, "a");
    // "Q" is listed as a hit but is not in the cache, so there is nothing to return; the helper
    // "H" ends the same way.
    EXPECT_EQ(answer.GetHit("Q"), nullptr);
    EXPECT_EQ(answer.GetHelperObject("H"), nullptr);
}

} // namespace
} // namespace ZVServer::test
