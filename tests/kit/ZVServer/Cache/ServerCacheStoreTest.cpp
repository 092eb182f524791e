/*
 * Checks the cache in memory: which record wins when an id is stored twice, how answers are put
 * together from stored records, and what outlives a clear or the cache itself. Records go in
 * through Put or SetObject, a request wrapped by Item asks for an answer, and the answer is then
 * looked up again under its queue key. Several tests change one request between calls, so their
 * steps depend on the order they stand in.
 */
#include "kit/ZVServer/Server/ServerCache.hpp"

#include "tests/kit/ZVServer/Cache/CacheTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZVServer::test {
namespace {

using Strings = std::vector<std::string>;

// Builds the queue entry the handlers take. The key decides where an answer is remembered, and the
// request may be null.
QueueItem Item(std::string key, std::shared_ptr<Request> request) {
    QueueItem item;
    item.cacheKey = std::move(key);
    item.request = std::move(request);
    return item;
}

TEST_F(ServerCacheTest, StoringKeepsTheNewerRecordAndOtherwiseOnlyRefreshesTheStoredOne) {
    auto cache = Start();
    const auto first = Put(*cache, "A", "first", 10);
    cache->SetCacheItemImportant("A", true);

    eng::Time::SetEpochMs(NOW + 5);
    // A copy with the same stamp, 10, is not newer. The stored record stays the same object and
    // only its time moves to NOW + 5, while the caller gets back an entry that is not the stored
    // one.
    const auto offered = cache->SetObject("A", std::make_shared<Note>(*first));
    EXPECT_EQ(cache->GetObject("A")->objectData, first);
    EXPECT_EQ(cache->GetObject("A")->createdTime, NOW + 5);
    EXPECT_NE(offered, cache->GetObject("A"));

    auto later = std::make_shared<Note>(*first);
    later->text = "later";
    later->updatedOn = 11;
    // 11 beats 10, so the record is replaced, but the importance set on the entry earlier carries
    // over.
    cache->SetObject("A", later);
    EXPECT_EQ(TextOf(*cache, "A"), "later");
    EXPECT_TRUE(cache->GetObject("A")->isImportant);

    // Pinned refuses replacement whatever the stamp: 99 against 1 still leaves "pinned".
    Put<Pinned>(*cache, "P", "pinned", 1);
    auto newer = std::make_shared<Pinned>();
    newer->text = "newer";
    newer->updatedOn = 99;
    cache->SetObject("P", newer);
    EXPECT_EQ(TextOf(*cache, "P"), "pinned");

    EXPECT_EQ(cache->GetObject(""), nullptr);
    EXPECT_NE(cache->GetObjectWithinTimeout("A", 1), nullptr);
    eng::Time::SetEpochMs(NOW + 100);
    // The entry was stored at NOW + 5 and it is now NOW + 100, an age of 95. A timeout of 95
    // already rejects it, so the age must be below the limit.
    EXPECT_EQ(cache->GetObjectWithinTimeout("A", 95), nullptr);
}

TEST_F(ServerCacheTest, ACachedAnswerByIdsNeedsEveryRequiredDependency) {
    auto cache = Start();
    auto bundle = std::make_shared<Bundle>();
    bundle->ParseResponse(Table(R"({"object_id": "B", "updated_on": 50, "needs": ["D"]})"), true);
    cache->SetObject("B", bundle);
    auto request = std::make_shared<Request>();
    request->cacheObjectIDs = Strings{"B"};

    // The bundle is stored but the D it needs is not, and dependencies are required by default, so
    // there is no answer at all.
    EXPECT_EQ(cache->GetCachedObjectHandler(Item("k1", request)), nullptr);

    request->requireCacheDependencies = false;
    auto partial = cache->GetCachedObjectHandler(Item("k2", request));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->GetOrder(), Strings{"B"});
    EXPECT_TRUE(partial->GetHelperObjectIDs().empty());

    Put(*cache, "D", "dependency", 40);
    // With D stored, the strict request succeeds and D comes along as a helper. The creation time
    // below is the smaller of the stamps 50 and 40.
    request->requireCacheDependencies = true;
    auto full = cache->GetCachedObjectHandler(Item("k3", request));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetHelperObjectIDs(), Strings{"D"});
    // As old as the oldest backend update among its records.
    EXPECT_EQ(full->GetCreationTime(), 40);
    EXPECT_EQ(cache->GetRequest("k3"), full);
}

TEST_F(ServerCacheTest, ABackendAnswerIsRememberedUnderItsQueueKeyAndAnswersTheNextRequest) {
    auto cache = Start();
    auto request = std::make_shared<Request>();
    request->cacheToDisk = true;
    const QueueItem item = Item("key", request);
    auto answer = cache->CreateObjectHandler(
        Table(R"({"hits": {"A": {"object_type": "note", "text": "a"}}, "order": ["A"]})"), item);
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_TRUE(cache->GetObject("A")->isImportant);
    EXPECT_EQ(answer->GetCreationTime(), NOW);

    // The answer holds on to its records, so taking A out of the store does not empty it.
    cache->RemoveObject("A");
    // A fresh request without ids or a search is answered from the key alone, with the very same
    // answer object.
    auto again = cache->GetCachedObjectHandler(Item("key", std::make_shared<Request>()));
    EXPECT_EQ(again, answer);
    EXPECT_EQ(again->GetHit<Note>("A")->text, "a");
    EXPECT_EQ(cache->GetCachedObjectHandler(Item("", std::make_shared<Request>())), nullptr);
}

// A request without ids is answered by searching the store, once for the hits and once for the
// helpers. With nothing to search by, or no match, it gets null.
TEST_F(ServerCacheTest, ACachedAnswerBySearchTakesItsHitsAndHelpersFromTheStore) {
    auto cache = Start();
    Put(*cache, "X", "t", 30);
    Put(*cache, "Y", "t", 20);
    Put(*cache, "H", "h", 10);
    Put<Bank>(*cache, "Z", "t", 5);
    auto request = std::make_shared<Request>();
    EXPECT_EQ(cache->GetCachedObjectHandler(Item("none", request)), nullptr);

    request->hitCacheSearch = CacheSearchCriteria::Of<Note>();
    request->hitCacheSearch->fieldData["text"] = "nothing";
    EXPECT_EQ(cache->GetCachedObjectHandler(Item("miss", request)), nullptr);

    request->hitCacheSearch->fieldData["text"] = "t";
    CacheSearchCriteria helpers = CacheSearchCriteria::Of<Note>();
    helpers.fieldData["text"] = "h";
    request->helperCacheSearch = std::vector<CacheSearchCriteria>{helpers};
    auto answer = cache->GetCachedObjectHandler(Item("hit", request));
    ASSERT_NE(answer, nullptr);
    // Z is a Bank and still matches a search for Note, while H drops out because of its text. The
    // creation time is the lowest stamp among 30, 20, 5 and the helper's 10, so 5.
    EXPECT_EQ(answer->GetOrder(), (Strings{"X", "Y", "Z"}));
    EXPECT_EQ(answer->GetHelperObjectIDs(), Strings{"H"});
    EXPECT_EQ(answer->GetCreationTime(), 5);
    EXPECT_EQ(cache->GetRequest("hit"), answer);

    // Asking for the narrower type leaves out the plain notes that have the same text.
    request->hitCacheSearch = CacheSearchCriteria::Of<Bank>();
    request->helperCacheSearch.reset();
    EXPECT_EQ(cache->GetCachedObjectHandler(Item("banks", request))->GetOrder(), Strings{"Z"});
}

TEST_F(ServerCacheTest, ClientMadeRecordsGetFreshIdsAndClearKeepsOnlyWhatMatters) {
    auto cache = Start();
    const auto a = cache->CreateServerObject<Note>();
    const auto b = cache->CreateServerObject<Note>();
    EXPECT_NE(a->objectID, b->objectID);
    // Both ids end in the same clock value, so what keeps them apart is the part before it.
    EXPECT_TRUE(a->objectID.ends_with(std::to_string(NOW)));
    EXPECT_EQ(a->objectType, "note");
    EXPECT_EQ(cache->GetObject(a->objectID)->objectData, a);

    cache->SetCacheItemImportant(b->objectID, true);
    auto kept = std::make_shared<ResponseObjectHandler>(cache);
    kept->SetImportant(true);
    cache->AddRequest("kept", kept);
    cache->AddRequest("dropped", std::make_shared<ResponseObjectHandler>(cache));
    // One important and one ordinary entry of each kind are in place, and only the important ones
    // may remain.
    cache->Clear();
    EXPECT_EQ(cache->GetObject(a->objectID), nullptr);
    EXPECT_NE(cache->GetObject(b->objectID), nullptr);
    EXPECT_EQ(cache->GetRequest("kept"), kept);
    EXPECT_EQ(cache->GetRequest("dropped"), nullptr);
}

TEST_F(ServerCacheTest, AnswersOutliveTheirCacheWithoutDanglingReferences) {
    auto cache = Start();
    auto answer = cache->CreateObjectHandler(
        Table(R"({"hits": {"A": {"object_type": "note", "text": "a"}}, "order": ["A"]})"),
        Item("k", nullptr));
    // Drops the test's cache while the answer is still held, so the answer must keep its own hits
    // alive.
    cache.reset();
    ASSERT_NE(answer->GetHit<Note>("A"), nullptr);
    EXPECT_EQ(answer->GetHit<Note>("A")->text, "a");
    answer->SetWriteToDisk(true);
    // These calls would normally reach into the cache. With it gone they must return quietly and
    // leave the order as it was.
    answer->StuffCache();
    answer->SearchCache(CacheSearchCriteria::Of<Note>(), std::nullopt);
    EXPECT_EQ(answer->GetOrder(), Strings{"A"});
}

} // namespace
} // namespace ZVServer::test
