/*
 * Runs the server cache against real files: a cache is filled, written out and dropped, then
 * another one is started over the same folder and loaded. The tests move between four sources,
 * namely the current file, the previous one, a cache baked into the resources and a JSON text
 * form, and check which source wins and which files are left. Requests take the same trip: what
 * m_server holds in its queue goes out with the write, and what the next load hands back is
 * recorded in m_server.queued. Loading is an explicit step after Start, so files and resource
 * overrides must be in place before LoadCache or CleanAndLoadCache is called.
 */
#include "kit/ZVServer/Server/ServerCache.hpp"

#include "engine/codec/Gzip.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "tests/kit/ZVServer/Cache/CacheTestSupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZVServer::test {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// GZ1 is the file a write produces, and GZ2 holds what GZ1 held before that write.
const std::string GZ1 = "pelto_cache.dat.gz1";
const std::string GZ2 = "pelto_cache.dat.gz2";

// Builds a cache file by hand: four bytes of unpacked length, lowest byte first, then the packed
// stream. A length of 64 becomes 40 00 00 00 and 0x7fffffff becomes ff ff ff 7f. The length is not
// checked against the stream, which lets the corruption cases declare a wrong one.
Bytes WithLength(std::uint32_t length, const Bytes& stream) {
    Bytes file = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                  static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// A baked cache holding one note.
Bytes BakedCache(const std::string& id, const std::string& text) {
    auto note = std::make_shared<Note>();
    // The id and text are pasted into the JSON as they are, so callers must pass strings that need
    // no escaping.
    note->ParseResponse(
        Table(R"({"object_id": ")" + id + R"(", "object_type": "note", "text": ")" + text + R"("})"), true);
    ServerCache::CacheSerializer graph;
    graph.cacheObjects.push_back({id, note});
    // A failed write turns into an empty file here, so the calling test fails at its check of the
    // loaded record and not inside this helper.
    return ServerCache::WriteCompressedCache(graph).value_or(Bytes{});
}

// Writes twice and reads both files back, so the rotation is checked by content and not only by
// file name.
TEST_F(ServerCacheTest, EachWriteKeepsThePreviousFileAsTheFallback) {
    auto cache = Start();
    Put(*cache, "A", "first");
    cache->WriteOutSerializeCache(false);
    EXPECT_TRUE(eng::Files::Exists(Path(GZ1)));
    EXPECT_FALSE(eng::Files::Exists(Path(GZ2)));

    // The 2 is the record's update stamp. It has to be newer than the first one's, because the
    // store keeps the record it has when the stamps are equal, and both files would then say
    // "first".
    Put(*cache, "A", "second", 2);
    cache->WriteOutSerializeCache(false);
    const auto current = ReadFile(GZ1);
    const auto previous = ReadFile(GZ2);
    // Both optionals must hold a graph before the lines below dereference them, so this check ends
    // the test on failure.
    ASSERT_TRUE(current && previous);
    ASSERT_EQ(current->cacheObjects.size(), 1u);
    ASSERT_EQ(previous->cacheObjects.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(current->cacheObjects[0].object)->text, "second");
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(previous->cacheObjects[0].object)->text, "first");
}

TEST_F(ServerCacheTest, RecordsAndAnswersComeBackAfterARestart) {
    // Declared outside the block because the restored copy is compared with this original after
    // the first cache has gone out of scope.
    auto gadget = std::make_shared<Gadget>();
    {
        auto cache = Start();
        // The values are picked to expose losses in the round trip. 5000000000 does not fit in 32
        // bits, 0.25 and 2.5 are exact in binary and so compare without a tolerance, and "extra"
        // nests a list, a null and a table inside one another.
        gadget->ParseResponse(Table(R"({"object_id": "G", "object_type": "game", "updated_on": 5, "name": "n",
            "count": 3, "stamp": 5000000000, "weight": 0.25, "extra": {"deep": [1, 2.5, "x", null, {"y": true}]},
            "part": {"label": "p"}, "levels": [1, 2], "parts": [{"size": 4}], "stock": {"s": 2}, "unmapped": 1})"),
                              true);
        // Only marked records go to the file. The "plain" note further down has its mark taken
        // away and must not come back.
        gadget->SetWriteToDisk();
        cache->SetObject("G", gadget);
        auto request = std::make_shared<Request>();
        // This flag on the request is what marks the answer built from it for the disk, and the
        // mark is checked again after the reload.
        request->cacheToDisk = true;
        QueueItem item;
        item.cacheKey = "answer-key";
        item.request = request;
        cache->CreateObjectHandler(
            Table(R"({"hits": {"N": {"object_type": "note", "text": "hit"}}, "order": ["N"],
                                             "creation_key": "ck"})"),
            item);
        // Not for the file: neither marked nor tagged.
        Put(*cache, "plain", "x")->SetWriteToDisk(false);
        // This record is marked for the disk and still must not come back, so the mark alone does
        // not get a type into the file.
        auto untagged = std::make_shared<OtherNote>();
        untagged->SetWriteToDisk();
        cache->SetObject("untagged", untagged);
        cache->WriteOutSerializeCache(false);
    }

    auto cache = Start();
    cache->LoadCache();
    const auto restored = cache->GetObject("G");
    ASSERT_NE(restored, nullptr);
    // typeid looks at the dynamic type through a reference to a polymorphic object. Demanding
    // exactly Gadget proves that the type survived, and it makes the static_cast below valid.
    const ServerObjectDocument& restoredRecord = *restored->objectData;
    ASSERT_EQ(typeid(restoredRecord), typeid(Gadget));
    auto& copy = static_cast<Gadget&>(*restored->objectData);
    // Two views are compared: the table generated from the fields, and the response data the
    // record was parsed from.
    EXPECT_EQ(Value(copy.GenerateHashTable(false)), Value(gadget->GenerateHashTable(false)));
    EXPECT_EQ(Value(*copy.GetResponseData()), Value(*gadget->GetResponseData()));
    EXPECT_TRUE(copy.ShouldWriteToDisk());
    EXPECT_TRUE(copy.IsPopulated());
    EXPECT_EQ(cache->GetObject("plain"), nullptr);
    EXPECT_EQ(cache->GetObject("untagged"), nullptr);

    const auto answer = cache->GetRequest("answer-key");
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->ShouldWriteToDisk());
    EXPECT_EQ(answer->GetCreationKey(), "ck");
    // The creation time is the one from the first run, carried through the file.
    EXPECT_EQ(answer->GetCreationTime(), NOW);
    EXPECT_EQ(answer->GetOrder(), Strings{"N"});
    ASSERT_NE(answer->GetHit<Note>("N"), nullptr);
    EXPECT_EQ(answer->GetHit<Note>("N")->text, "hit");
}

// One way of spoiling a cache file. The damage function receives the bytes of a good file and
// returns what is written in its place; the label names the case when a check fails.
struct Corruption {
    const char* what;
    std::function<Bytes(const Bytes&)> damage;
};

// The cases fail at different depths: no usable header, a stream cut in half, a length that
// disagrees with the stream, and a stream that unpacks but holds no graph. Those that pass
// good.begin() + 4 to WithLength drop the old length first and keep the real stream. 0xffffffff is
// -1 when read as a signed 32-bit number.
std::vector<Corruption> Corruptions() {
    return {
        {"garbage", [](const Bytes&) { return Bytes{'n', 'o', 'p', 'e', 0, 1, 2, 3, 4, 5}; }},
        {"empty", [](const Bytes&) { return Bytes{}; }},
        {"truncated", [](const Bytes& good) { return Bytes(good.begin(), good.begin() + good.size() / 2); }},
        {"length one too long",
         [](const Bytes& good) {
             // Byte 0 is the lowest byte of the length, so a stored 0x40 becomes 0x41 while the
             // stream stays as it was.
             Bytes bad = good;
             ++bad[0];
             return bad;
         }},
        {"length beyond what the file can hold",
         [](const Bytes& good) { return WithLength(0x7fffffff, Bytes(good.begin() + 4, good.end())); }},
        {"negative length",
         [](const Bytes& good) { return WithLength(0xffffffff, Bytes(good.begin() + 4, good.end())); }},
        {"a stream that is no graph",
         [](const Bytes&) {
             // The 64 bytes are properly compressed and the length says 64, so both unpacking and
             // the length check succeed and only reading the graph can reject the file.
             const Bytes junk(64, 0x5a);
             return WithLength(static_cast<std::uint32_t>(junk.size()), eng::GzipCompress(junk));
         }},
    };
}

// Every corruption gets the same round: write "old", write "new", spoil the current file, load.
// Getting "old" back shows that the previous file was used.
TEST_F(ServerCacheTest, ACorruptCurrentFileFallsBackToThePreviousOneAndKeepsIt) {
    for (const Corruption& corruption : Corruptions()) {
        // The round before leaves both files behind. Removing them makes the two writes below
        // produce exactly "old" in GZ2 and "new" in GZ1.
        eng::Files::Delete(Path(GZ1));
        eng::Files::Delete(Path(GZ2));
        {
            auto cache = Start();
            Put(*cache, "A", "old");
            cache->WriteOutSerializeCache(false);
            Put(*cache, "A", "new", 2);
            cache->WriteOutSerializeCache(false);
        }
        // Taken after the second write, so these are the bytes of the file holding "new".
        const Bytes good = *eng::Files::ReadBytes(Path(GZ1));
        ASSERT_TRUE(eng::Files::WriteBytes(Path(GZ1), corruption.damage(good)));

        auto cache = Start();
        cache->LoadCache();
        EXPECT_EQ(TextOf(*cache, "A"), "old") << corruption.what;
        EXPECT_TRUE(eng::Files::Exists(Path(GZ2))) << corruption.what;
        // The spoiled file is deleted by the load. That matters for the next write, which would
        // otherwise push it over the good previous file.
        EXPECT_FALSE(eng::Files::Exists(Path(GZ1))) << corruption.what;

        // The next write starts a new current file and leaves the good one as the previous.
        cache->WriteOutSerializeCache(false);
        // With GZ1 gone there was nothing to rotate, so GZ2 must still be readable next to the new
        // GZ1.
        EXPECT_TRUE(ReadFile(GZ1).has_value()) << corruption.what;
        EXPECT_TRUE(ReadFile(GZ2).has_value()) << corruption.what;
    }
}

// Spoils all four local file names at once, so the load has to work through them before it reaches
// the baked cache.
TEST_F(ServerCacheTest, WhenEveryLocalFileIsCorruptTheBakedCacheLoads) {
    eng::Resources::SetOverride("Configs/pelto_cache_serialized", BakedCache("B", "baked"));
    for (const std::string& name :
         {GZ1, GZ2, std::string("pelto_cache.dat.bz"), std::string("pelto_cache.dat")})
        ASSERT_TRUE(eng::Files::WriteBytes(Path(name), Bytes{1, 2, 3, 4, 5, 6}));

    // For the two gz files the first four bytes read as the length 0x04030201, about 67 million,
    // with two bytes of stream behind it.
    auto cache = Start();
    cache->LoadCache();
    EXPECT_EQ(TextOf(*cache, "B"), "baked");
    for (const std::string& name :
         {GZ1, GZ2, std::string("pelto_cache.dat.bz"), std::string("pelto_cache.dat")})
        EXPECT_FALSE(eng::Files::Exists(Path(name))) << name;
}

TEST_F(ServerCacheTest, TheFirstStartLoadsTheBakedCacheAndTheFirstWriteMakesTheCurrentFile) {
    eng::Resources::SetOverride("Configs/pelto_cache_serialized", BakedCache("B", "baked"));
    auto cache = Start();
    cache->LoadCache();
    EXPECT_EQ(TextOf(*cache, "B"), "baked");
    // BakedCache does not call SetWriteToDisk on its note, yet the loaded record is marked.
    // Without the mark the first write would leave the baked records out.
    EXPECT_TRUE(cache->GetObject("B")->objectData->ShouldWriteToDisk());
    cache->WriteOutSerializeCache(false);
    EXPECT_TRUE(ReadFile(GZ1).has_value());

    // A corrupt baked cache leaves an empty cache rather than trying for ever.
    eng::Files::Delete(Path(GZ1));
    // GZ1 was removed just above because a good local file is used before the baked cache, and
    // this broken one would then not be reached.
    eng::Resources::SetOverride("Configs/pelto_cache_serialized", Bytes{9, 9, 9, 9, 9});
    auto empty = Start();
    empty->LoadCache();
    EXPECT_EQ(empty->ObjectCount(), 0u);
}

// Six requests flagged to survive, in different states, and one without the flag go through a
// write and a load. The new, sending and repeat ones come back in queue order; the finished,
// failed, cancelled and unflagged ones do not.
TEST_F(ServerCacheTest, UnfinishedRequestsMarkedToSurviveAreQueuedAgainAtTheNextStart) {
    m_server.Add("new", QueueStatus::NEW_REQUEST, true);
    m_server.Add("sending", QueueStatus::IN_PROGRESS, true);
    m_server.Add("finished", QueueStatus::FINISHED, true);
    m_server.Add("not-kept", QueueStatus::NEW_REQUEST, false);
    m_server.Add("failed", QueueStatus::ERROR, true);
    m_server.Add("cancelled", QueueStatus::CANCELED, true);
    // The reference points into the queue, so it is used only while nothing more is added and the
    // queue is not cleared.
    QueueItem& repeat = m_server.Add("repeat", QueueStatus::REPEAT, true);
    repeat.request->method = "POST";
    repeat.request->urlOverride = "https://collector.example/events";
    repeat.request->requestData.args =
        Table(R"({"n": 1, "big": 5000000000, "f": 0.5, "list": [true, null]})");
    repeat.request->requestData.time = 123;
    repeat.request->unAuthPayload = Table(R"({"locale": "en"})");
    repeat.request->hitCacheSearch = CacheSearchCriteria::Of<Note>();
    repeat.request->hitCacheSearch->fieldData["text"] = "t";
    repeat.request->cacheObjectIDs = Strings{"A"};
    // Copied now because clearing the queue below destroys the item that repeat refers to, and the
    // comparison comes after that.
    const Hashtable args = repeat.request->requestData.args;
    Start()->WriteOutSerializeCache(false);

    // With the queue emptied, whatever is queued after the load can only have come from the file.
    m_server.queue.clear();
    Start()->LoadCache();
    Strings endpoints;
    for (const FakeServer::Queued& queued : m_server.queued) {
        endpoints.push_back(queued.request->endpoint);
        EXPECT_TRUE(queued.request->retryRequestFromDisk);
        // A request brought back has no group and no cache callback, but it does have error and
        // finish callbacks. Its cache timeout is 0.
        EXPECT_EQ(queued.groupId, "");
        EXPECT_TRUE(queued.hasError && queued.hasFinished);
        EXPECT_FALSE(queued.hasCache);
        EXPECT_EQ(queued.cacheTimeoutMs, 0);
        EXPECT_LE(queued.responseTimeoutSeconds, 0.0f);
    }
    EXPECT_EQ(endpoints, (Strings{"new", "sending", "repeat"}));

    // The last entry is "repeat", as the order check above shows; it is the one with every
    // optional part filled in.
    const Request& again = *m_server.queued.back().request;
    EXPECT_EQ(again.method, "POST");
    EXPECT_EQ(again.urlOverride, "https://collector.example/events");
    EXPECT_EQ(Value(again.requestData.args), Value(args));
    EXPECT_EQ(again.requestData.time, 123);
    EXPECT_EQ(Value(*again.unAuthPayload), Value(Table(R"({"locale": "en"})")));
    EXPECT_EQ(again.cacheObjectIDs, Strings{"A"});
    // The search must come back with both its type and its field value: a Note with the text "t"
    // matches, a Gadget does not.
    ASSERT_TRUE(again.hitCacheSearch.has_value());
    Note match;
    match.text = "t";
    Gadget other;
    EXPECT_TRUE(again.hitCacheSearch->Matches(match));
    EXPECT_FALSE(again.hitCacheSearch->Matches(other));
}

// The local file holds a bank, an inventory, settings and a note, while the baked cache holds only
// its own settings. What each record looks like after the load shows where it was taken from.
TEST_F(ServerCacheTest, ANewVersionKeepsTheBankAndInventoryAndTakesTheRestFromTheBakedCache) {
    {
        auto cache = Start();
        Put<Bank>(*cache, "bank-1", "coins");
        Put<Inventory>(*cache, "inv-1", "items");
        Put<Gadget>(*cache, "settings", "mine");
        Put(*cache, "B", "local");
        cache->WriteOutSerializeCache(false);
    }
    {
        ServerCache::CacheSerializer baked;
        auto settings = std::make_shared<Gadget>();
        settings->ParseResponse(Table(R"({"object_id": "settings", "object_type": "game", "name": "baked"})"),
                                true);
        baked.cacheObjects.push_back({"settings", settings});
        eng::Resources::SetOverride("Configs/pelto_cache_serialized",
                                    *ServerCache::WriteCompressedCache(baked));
    }

    auto cache = Start();
    // The listed names select what is kept from the local file, here bank-1 and inv-1. The note B
    // is in neither the list nor the baked cache, so it is gone.
    cache->CleanAndLoadCache({"base_inventory", "bank"}, {});
    EXPECT_EQ(TextOf(*cache, "bank-1"), "coins");
    EXPECT_EQ(TextOf(*cache, "inv-1"), "items");
    EXPECT_EQ(cache->GetObject("B"), nullptr);
    ASSERT_NE(cache->GetObject("settings"), nullptr);
    EXPECT_EQ(static_cast<Gadget&>(*cache->GetObject("settings")->objectData).name, "baked");
    // The rebuilt cache is written at once.
    const auto written = ReadFile(GZ1);
    ASSERT_TRUE(written.has_value());
    // Three records: bank-1, inv-1 and settings. There is no previous file either, so the old
    // version's cache cannot return as a fallback.
    EXPECT_EQ(written->cacheObjects.size(), 3u);
    EXPECT_FALSE(eng::Files::Exists(Path(GZ2)));
}

// While requests are frozen the local records stay and the diffs are laid over them. The entry for
// A names no object type, so it works as a patch on the local record.
TEST_F(ServerCacheTest, ANewVersionWithFrozenRequestsAppliesTheDiffsInOrder) {
    {
        auto cache = Start();
        Put(*cache, "A", "local");
        cache->WriteOutSerializeCache(false);
    }
    eng::Resources::SetOverride("Configs/Diffs/1.1.txt",
                                std::string_view(R"({"cached_objects": {"A": {"text": "patched"},
                                    "N": {"object_type": "note", "text": "added"}, "U": {"object_type": "unknown"}}})"));
    // N has no type here, so this diff depends on 1.1 having created the record first. Applied the
    // other way round, N would not end as "again".
    eng::Resources::SetOverride("Configs/Diffs/1.2.txt",
                                std::string_view(R"({"cached_objects": {"N": {"text": "again"}}})"));
    m_server.frozen = true;

    auto cache = Start();
    // "1.0-missing" has no resource behind it and must be passed over without stopping 1.2 from
    // being applied.
    cache->CleanAndLoadCache({"bank"}, {"1.1", "1.0-missing", "1.2"});
    EXPECT_EQ(TextOf(*cache, "A"), "patched");
    EXPECT_EQ(TextOf(*cache, "N"), "again");
    EXPECT_EQ(cache->GetObject("U"), nullptr);
}

TEST_F(ServerCacheTest, TheJsonFormLoadsWhenNoSerialisedCacheExists) {
    // The form has entries that cannot become records, a type that is not known and a bare number,
    // and the rest must load in spite of them.
    ASSERT_TRUE(eng::Files::WriteText(Path("pelto_cache.txt"), R"({
        "cached_objects": {"A": {"object_type": "note", "text": "a"}, "U": {"object_type": "unknown"}, "X": 5},
        "cached_queue": {"q": {"method": "PUT", "endpoint": "users", "uri_object": "p1", "action": "act",
                               "request_hash": "h", "request_data": {"args": {"k": 1}, "time": 77, "uri": "u"}}},
        "cached_requests": {"key": {"creation_time": 9, "creation_key": null, "order": ["A"], "hit_ids": ["A"],
                                    "helper_object_ids": []}}})"));
    // The offset is not in the file. The queued request takes the server's current one, so 250 has
    // to show up in it below.
    m_server.offset = 250;
    auto cache = Start();
    cache->LoadCache();

    EXPECT_EQ(TextOf(*cache, "A"), "a");
    EXPECT_EQ(cache->GetObject("U"), nullptr);
    ASSERT_EQ(m_server.queued.size(), 1u);
    const Request& request = *m_server.queued[0].request;
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.endpoint, "users");
    EXPECT_EQ(request.uriObject, "p1");
    EXPECT_EQ(request.action, "act");
    EXPECT_EQ(request.requestHash, "h");
    EXPECT_EQ(request.utcOffset, 250);
    EXPECT_TRUE(request.retryRequestFromDisk);
    EXPECT_EQ(request.requestData.time, 77);
    EXPECT_EQ(request.requestData.uri, "u");
    const auto answer = cache->GetRequest("key");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCreationTime(), 9);
    // The file lists only the id "A" for this answer, and the hit is resolved to the record loaded
    // from cached_objects.
    EXPECT_EQ(answer->GetHit<Note>("A")->text, "a");
}

TEST_F(ServerCacheTest, AFailedWriteIsLoggedWithoutThePlayersIds) {
    auto cache = Start();
    Put(*cache, "A", "a");
    // The data folder is a file, so nothing can be written into it.
    const std::string blocked = Path("blocked");
    ASSERT_TRUE(eng::Files::WriteText(blocked, "x"));
    // Switched only after the cache has been started and filled, so the write is the step that
    // fails.
    eng::Folders::SetDataDir(blocked);
    eng::LogCapture log;
    cache->WriteOutSerializeCache(false);
    EXPECT_TRUE(log.Contains("Failed to serialize. Reason: ", eng::LogLevel::Error));
    // Looks through the entries of every level, so an id in a harmless debug line would fail the
    // test as well.
    for (const eng::LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.message.find("player-4711"), std::string::npos);
        EXPECT_EQ(entry.message.find("vendor-0815"), std::string::npos);
    }
}

TEST_F(ServerCacheTest, AThreadedWriteLandsOnDiskWhileFramesGoOn) {
    // Declared before the cache, so it is destroyed after it.
    eng::Engine engine;
    auto cache = Start();
    Put(*cache, "A", "threaded");
    cache->WriteOutSerializeCache(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // ReadFile yields a value only once a graph can be read from the file, so a file still being
    // written keeps the loop going. The deadline ends the wait if nothing arrives.
    while (!ReadFile(GZ1) && std::chrono::steady_clock::now() < deadline) {
        engine.RunFrame(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto written = ReadFile(GZ1);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(written->cacheObjects.at(0).object)->text, "threaded");
    // Two more frames let work the write may have left for the main thread run before the cache
    // and the engine go.
    engine.RunFrames(2, 1.0 / 60.0);
}

} // namespace
} // namespace ZVServer::test
