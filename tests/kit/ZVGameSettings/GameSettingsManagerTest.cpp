/*
 * Checks when GameSettingsManager asks for settings, which answers it accepts and whom it tells.
 * ScriptedManager replaces sending, cache writing and analytics with records, so a test reads the
 * settings, hands in the answer itself through the success, cache or failure step, and then looks
 * at what was recorded. The clock moves only when a test sets it. A read starts a request when the
 * document is older than the request delay and none is out. A good download replaces the document,
 * is announced and is written to the cache, while a bad one leaves the last good document in
 * place.
 */
#include "kit/ZVGameSettings/GameSettingsManager.hpp"

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/Interface/GameSettingsInterface.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/QueueItem.hpp"
#include "kit/ZVServer/Server/Request.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZVGameSettings {
namespace {

using Document = GameSettings::GameSettings;
using ZVAnalytics::Analytics::ClosedSchema;
using ZVServer::Server::ResponseObjectHandler;

// The tests add offsets in milliseconds to this moment, so their results do not depend on the real
// clock.
constexpr std::int64_t START = 1'700'000'000'000;

// The manager with its backend and analytics scripted: every request, cache write and event is recorded.
class ScriptedManager : public GameSettingsManager {
public:
    // Holds the cache timeout of each request that went out, in the order of sending. A timeout of
    // 0 marks a request that takes no cached answer as fresh.
    std::vector<std::int32_t> requests;
    int cacheWrites = 0;
    std::vector<std::shared_ptr<ClosedSchema>> analyticsEvents;
    bool backendPresent = true;
    // A fresh cached answer: delivered through the success step from inside the send.
    std::shared_ptr<ResponseObjectHandler> answerAtOnce;

protected:
    // The result tells the manager whether a request is now out. After false nothing is pending,
    // and the next read may try again.
    bool SendGameSettingsRequest(std::int32_t cacheTimeout) override {
        if (!backendPresent) return false;
        requests.push_back(cacheTimeout);
        // The answer arrives before this call returns true, so the manager must not treat the
        // request as still pending afterwards. If it did, no later read would ever ask again.
        if (answerAtOnce) GetGameSettingsSuccess(answerAtOnce);
        return true;
    }
    void WriteOutCache() override { ++cacheWrites; }
    void AddInstantEvent(std::shared_ptr<ClosedSchema> schema) override {
        analyticsEvents.push_back(std::move(schema));
    }
};

// Plays the part of the default asset. It hands out the same document on every call, and a null
// document stands for an asset without one.
class FixedDefault : public GameSettingsManager::IDelegate {
public:
    std::shared_ptr<Document> document;
    std::shared_ptr<Document> GetGameSettings() override { return document; }
};

std::shared_ptr<ResponseObjectHandler> Answer(const char* resourcesJson) {
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(resourcesJson);
    // JSON that is not an object, such as [1, 2], becomes an empty table, so the bad answers of
    // the later tests can be built as well.
    ZVCore::Hashtable resources = decoded.IsHashtable() ? *decoded.AsHashtable() : ZVCore::Hashtable{};
    // The empty weak pointer means that no server cache stands behind this answer.
    return std::make_shared<ResponseObjectHandler>(std::move(resources),
                                                   std::weak_ptr<ZVServer::Server::ServerCache>{});
}

// A settings answer as the backend sends it: the document under the helper key "settings".
std::shared_ptr<ResponseObjectHandler> SettingsAnswer(const std::string& abGroup) {
    // The group name is pasted between the quotes unescaped, so it must not contain a quote or a
    // backslash. Music is sent as true because its default is false, which lets a test tell the
    // two apart.
    const std::string json = R"({"hits": {}, "order": [], "helper_objects": {"settings": {"gameID": "dravolk",
        "abGroup": ")" + abGroup +
                             R"(", "audioSettings": {"enableMusic": true, "enableSFX": true}}}})";
    return Answer(json.c_str());
}

// Gives each test a manager, a fixed clock and a count of the announcements.
class GameSettingsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager member is already constructed when this reset runs; the tests that use it
        // call Initialise afterwards.
        eng::ResetAllStatics();
        At(START);
        updatedToken = GameSettingsEvents::GameSettingsUpdated.Subscribe([this] { ++updates; });
    }
    void TearDown() override { eng::ResetAllStatics(); }

    static void At(std::int64_t epochMs) { eng::Time::SetEpochMs(epochMs); }

    // Reads and answers with a document, so the settings are fresh from now.
    void ReadAndAnswer(const std::string& abGroup) {
        (void)manager.GetGameSettings();
        // Completes the request that the read above has sent.
        manager.GetGameSettingsSuccess(SettingsAnswer(abGroup));
    }

    // This is a real read: with stale settings and no request out it sends one, which matters
    // where requests are counted.
    std::string CurrentGroup() { return manager.GetGameSettings()->abGroup; }

    // The event is shared by all managers, so documents taken by a test's own extra managers are
    // counted too.
    int updates = 0;
    eng::EventToken updatedToken;
    ScriptedManager manager;
};

TEST_F(GameSettingsManagerTest, TheFirstReadRequestsAtOnceAndReturnsTheDefaultDocument) {
    FixedDefault baked;
    baked.document = std::make_shared<Document>();
    baked.document->abGroup = "baked";
    manager.Initialise(&baked);
    EXPECT_TRUE(manager.requests.empty()) << "nothing is asked before the first read";

    // Compares pointers: the default document is handed on, not copied.
    EXPECT_EQ(manager.GetGameSettings(), baked.document) << "the asset's document itself";
    // The first request carries a timeout of 0, since nothing has been received yet.
    EXPECT_EQ(manager.requests, (std::vector<std::int32_t>{0}));
    // Ten times the delay has passed, yet the pending request alone keeps a second one from being
    // sent.
    At(START + 10 * GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY);
    (void)manager.GetGameSettings();
    EXPECT_EQ(manager.requests.size(), 1u) << "a request is out";

    manager.GetGameSettingsSuccess(SettingsAnswer("remote"));
    EXPECT_TRUE(manager.HasSettings());
    EXPECT_EQ(CurrentGroup(), "remote");
    EXPECT_EQ(manager.requests.size(), 1u);
}

TEST_F(GameSettingsManagerTest, WithoutADefaultAssetTheDocumentHasConstructorDefaults) {
    Interface::GameSettingsInterface noAsset;
    FixedDefault none;
    // Three ways to have no default: no delegate, a delegate that overrides nothing, and one that
    // returns null. Each has to end in a usable document.
    for (GameSettingsManager::IDelegate* del :
         std::vector<GameSettingsManager::IDelegate*>{nullptr, &noAsset, &none}) {
        ScriptedManager fresh;
        fresh.Initialise(del);
        const std::shared_ptr<Document> document = fresh.GetGameSettings();
        ASSERT_TRUE(document);
        EXPECT_EQ(document->abGroup, "default");
        // These sections exist without any data, so they can be read before the first answer. The
        // ad section is not among them and stays null.
        EXPECT_TRUE(document->audioSettings && document->gdpr && document->ratingsSettings);
        EXPECT_FALSE(document->adSettings);
    }
}

TEST_F(GameSettingsManagerTest, TheDocumentStaysFreshForTheRequestDelay) {
    // The age limit is inclusive: a document exactly as old as the delay is still fresh, and one
    // millisecond more makes it stale. A negative age counts as stale too, or a clock set back
    // could hold up the next request for a long time.
    const struct {
        std::int64_t after;
        bool requests;
    } cases[] = {
        {0, false},
        {GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY - 1, false},
        {GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY, false},
        {GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1, true},
        {-1, true}, // a clock set back
    };
    for (const auto& c : cases) {
        ScriptedManager probe;
        probe.Initialise(nullptr);
        At(START);
        (void)probe.GetGameSettings();
        probe.GetGameSettingsSuccess(SettingsAnswer("A"));
        // Drops the request of the first read, so that only the read after the time jump is
        // judged.
        probe.requests.clear();
        At(START + c.after);
        (void)probe.GetGameSettings();
        EXPECT_EQ(!probe.requests.empty(), c.requests) << c.after;
        if (c.requests) {
            // A routine refresh may be served from a cached copy of limited age, unlike the first
            // request with its timeout of 0.
            EXPECT_EQ(probe.requests.front(), GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME);
        }
    }
}

TEST_F(GameSettingsManagerTest, AFailureOnlyClearsThePendingRequest) {
    manager.Initialise(nullptr);
    const std::shared_ptr<Document> initial = manager.GetGameSettings();
    manager.GetGameSettingsFail();
    // The document survives the failure, and this read is also the one that sends the second
    // request.
    EXPECT_EQ(manager.GetGameSettings(), initial);
    // No time has passed on the clock, so a failure does not start the waiting period. The timeout
    // is still 0 because no document has arrived.
    EXPECT_EQ(manager.requests, (std::vector<std::int32_t>{0, 0})) << "asked again at once";
    EXPECT_FALSE(manager.HasSettings());
    EXPECT_EQ(updates, 0);

    // Without a backend client nothing is out, so a later read tries again.
    manager.GetGameSettingsFail();
    // The next read fails to send and records nothing. It must not leave a request marked as
    // pending either.
    manager.backendPresent = false;
    (void)manager.GetGameSettings();
    manager.backendPresent = true;
    (void)manager.GetGameSettings();
    // Two requests from before and one sent after the backend came back; the read in between added
    // none.
    EXPECT_EQ(manager.requests.size(), 3u);
}

TEST_F(GameSettingsManagerTest, AStaleCachedCopyIsTakenSilentlyAndTheDownloadIsAnnounced) {
    manager.Initialise(nullptr);
    (void)manager.GetGameSettings();
    // Hands in an outdated copy while the download is still running. It is used at once, but it
    // does not finish the request.
    manager.GetGameSettingsCache(SettingsAnswer("cached"));
    EXPECT_EQ(CurrentGroup(), "cached");
    EXPECT_TRUE(manager.HasSettings());
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(manager.cacheWrites, 0);
    EXPECT_TRUE(manager.analyticsEvents.empty());
    // The reads above sent nothing more, although the copy they returned does not count as fresh.
    EXPECT_EQ(manager.requests.size(), 1u) << "the request is still out";

    // A cached answer carrying the document as a hit counts the same.
    manager.GetGameSettingsCache(
        Answer(R"({"hits": {"settings": {"object_type": "game", "object_id": "settings",
        "gameID": "dravolk", "abGroup": "hit"}}, "order": ["settings"]})"));
    EXPECT_EQ(CurrentGroup(), "hit");

    // The download finishes the request and, unlike the two cached copies before it, is announced
    // and written out.
    manager.GetGameSettingsSuccess(SettingsAnswer("downloaded"));
    EXPECT_EQ(CurrentGroup(), "downloaded");
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(manager.cacheWrites, 1);
    EXPECT_EQ(manager.analyticsEvents.size(), 0u) << "no use statistics: no analytics event";
}

TEST_F(GameSettingsManagerTest, AFreshCachedAnswerCompletesTheRefreshAtOnce) {
    manager.Initialise(nullptr);
    ReadAndAnswer("A");
    At(START + GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1);
    manager.answerAtOnce = SettingsAnswer("cached");
    // The read that sends the request already returns the new document, because the answer came in
    // during the send.
    EXPECT_EQ(manager.GetGameSettings()->abGroup, "cached");
    EXPECT_EQ(manager.requests.back(), GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME);
    // One announcement for "A" and one for the cached answer: coming through the success step, it
    // counts like a download.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(manager.cacheWrites, 2);
    // From here on a request would stay unanswered and show up in the count.
    manager.answerAtOnce = nullptr;
    (void)manager.GetGameSettings();
    EXPECT_EQ(manager.requests.size(), 2u) << "fresh again, and no request is left pending";

    // Invalidated settings ask again at the next read, taking no cached answer as fresh.
    manager.InvalidateSettings();
    EXPECT_FALSE(manager.HasSettings());
    (void)manager.GetGameSettings();
    // The timeout is back to 0, as for the very first request. With the refresh timeout, the copy
    // just invalidated could be served again.
    EXPECT_EQ(manager.requests.back(), 0);
}

TEST_F(GameSettingsManagerTest, SettingsUpdatedIsRaisedOncePerDocumentTaken) {
    manager.Initialise(nullptr);
    int readsInside = 0;
    // A subscriber that reads the settings sees the new document and starts no request.
    GameSettingsEvents::GameSettingsUpdated.Subscribe([&] {
        ++readsInside;
        // The new document and its time have to be stored before the event is raised. Otherwise
        // this read would return the old document or start another request.
        EXPECT_EQ(manager.GetGameSettings()->abGroup, "second");
    });
    // The steps run in order and build on each other. Each number is the total of announcements so
    // far, not the increase.
    const struct {
        const char* step;
        std::function<void()> run;
        int updatesAfter;
    } steps[] = {
        {"read", [&] { (void)manager.GetGameSettings(); }, 0},
        {"cache", [&] { manager.GetGameSettingsCache(SettingsAnswer("first")); }, 0},
        {"failure", [&] { manager.GetGameSettingsFail(); }, 0},
        {"read again", [&] { (void)manager.GetGameSettings(); }, 0},
        {"empty answer", [&] { manager.GetGameSettingsSuccess(Answer(R"({"hits": {}, "order": []})")); }, 0},
        {"read after an empty answer", [&] { (void)manager.GetGameSettings(); }, 0},
        {"download", [&] { manager.GetGameSettingsSuccess(SettingsAnswer("second")); }, 1},
        {"fresh read", [&] { (void)manager.GetGameSettings(); }, 1},
    };
    for (const auto& s : steps) {
        s.run();
        EXPECT_EQ(updates, s.updatesAfter) << s.step;
    }
    EXPECT_EQ(readsInside, 1);
    // The first read sent one request, and the read after the failure sent the other, since a
    // cached copy alone is not fresh. The empty answer finished that one and started the waiting
    // period, so the reads after it sent nothing.
    EXPECT_EQ(manager.requests.size(), 2u);
}

TEST_F(GameSettingsManagerTest, ANewPlayerRefetchesAtOnceEvenWithARequestOut) {
    manager.Initialise(nullptr);
    ReadAndAnswer("A");
    // Makes "A" stale, so the next read leaves a refresh request pending when the new player
    // arrives.
    At(START + GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1);
    (void)manager.GetGameSettings();
    ASSERT_EQ(manager.requests.back(), GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME);

    // The new player's settings may differ, so the pending request does not hold this one back,
    // and its timeout of 0 rules out a cached answer.
    ZVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(manager.requests,
              (std::vector<std::int32_t>{0, GameSettingsManager::GAME_SETTINGS_REQUEST_CACHE_TIME, 0}));
    EXPECT_FALSE(manager.HasSettings());
    EXPECT_EQ(CurrentGroup(), "A") << "the document stays until a new one arrives";

    // A manager that is gone no longer hears new players.
    {
        // Destroyed at the end of this block. Its handler has to be gone by then, or the next
        // event would call into a dead object.
        ScriptedManager shortLived;
        shortLived.Initialise(nullptr);
    }
    ZVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    // Three requests from before, plus one for the second new player.
    EXPECT_EQ(manager.requests.size(), 4u);
}

TEST_F(GameSettingsManagerTest, RejectedDocumentsKeepTheLastGoodOneAndWaitTheNormalInterval) {
    manager.Initialise(nullptr);
    ReadAndAnswer("good");
    // Kept to compare by pointer, which shows that a rejected answer did not even replace the
    // document with an equal one.
    const std::shared_ptr<Document> good = manager.GetGameSettings();
    // Not an object, or nothing in it that is a setting of the right kind.
    const char* rejected[] = {
        R"({"hits": {}, "order": []})",
        R"({"hits": {}, "order": [], "helper_objects": {"settings": "garbage"}})",
        R"({"hits": {}, "order": [], "helper_objects": {"settings": {}}})",
        R"({"hits": {}, "order": [], "helper_objects": {"settings": {"junk": [1, 2, 3]}}})",
        R"({"hits": {}, "order": [], "helper_objects": {"settings": {"audioSettings": 1, "adSettings": []}}})",
        R"({"hits": [], "order": "settings", "helper_objects": 12})",
        R"([1, 2])",
    };
    std::int64_t now = START;
    for (const char* json : rejected) {
        // One millisecond past the delay since the last answer, good or rejected, so every pass
        // starts with a stale document and sends exactly one request.
        now += GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1;
        At(now);
        manager.requests.clear();
        (void)manager.GetGameSettings();
        ASSERT_EQ(manager.requests.size(), 1u) << json;
        // The same bad answer goes through both steps. The cache step leaves the request out and
        // the success step then finishes it.
        manager.GetGameSettingsCache(Answer(json));
        manager.GetGameSettingsSuccess(Answer(json));
        EXPECT_EQ(manager.GetGameSettings(), good) << json;
        // Exactly at the delay the document still counts as fresh, so a rejected answer starts the
        // waiting period just as a good one does. Without that, a broken backend would be asked
        // again on every read.
        At(now + GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY);
        EXPECT_EQ(manager.GetGameSettings(), good) << json;
        EXPECT_EQ(manager.requests.size(), 1u) << "asked again before the interval: " << json;
    }
    // A missing answer is accepted by both steps and changes nothing.
    manager.GetGameSettingsSuccess(nullptr);
    manager.GetGameSettingsCache(nullptr);
    EXPECT_EQ(manager.GetGameSettings(), good);
    // The one announcement and the one cache write both belong to "good"; the rejected answers add
    // neither.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(manager.cacheWrites, 1);
    EXPECT_TRUE(good->audioSettings->enableMusic);
}

TEST_F(GameSettingsManagerTest, ASectionOfTheWrongKindTakesItsDefaultAndTheRestIsUsed) {
    manager.Initialise(nullptr);
    ReadAndAnswer("good");
    // Each answer mixes usable keys with values of the wrong kind. The first carries the document
    // as a helper object and the second as a hit, so both routes are covered.
    const char* partial[] = {
        R"({"hits": {}, "order": [], "helper_objects": {"settings": {"gameID": "dravolk", "abGroup": "partial",
            "audioSettings": 1, "adSettings": [true], "pushNotificationInfos": {"title": "x"}}}})",
        R"({"hits": {"settings": {"object_type": "game", "gameID": "dravolk", "abGroup": "partial",
            "ratingsSettings": "x", "updated_on": "yesterday"}}, "order": ["settings"]})",
    };
    std::int64_t now = START;
    for (const char* json : partial) {
        now += GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1;
        At(now);
        (void)manager.GetGameSettings();
        // Opened just before the answer is handed in, so the warning found below was logged for
        // this document.
        eng::LogCapture log;
        manager.GetGameSettingsSuccess(Answer(json));
        const std::shared_ptr<Document> taken = manager.GetGameSettings();
        EXPECT_EQ(taken->abGroup, "partial") << json;
        ASSERT_TRUE(taken->audioSettings && taken->ratingsSettings) << json;
        EXPECT_FALSE(taken->audioSettings->enableMusic) << "the default, not the last document's";
        // The same default comes out whether the section was not sent at all, as in the first
        // answer, or was sent as text, as in the second.
        EXPECT_EQ(taken->ratingsSettings->showAfterXGames, 2);
        EXPECT_FALSE(taken->pushNotificationInfos);
        EXPECT_TRUE(log.Contains("wrong kind", eng::LogLevel::Warning)) << json;
    }
    // One for "good" and one for each of the two partial documents, which count as fully accepted.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(manager.cacheWrites, 3);
}

TEST_F(GameSettingsManagerTest, ARejectedDocumentNeverReachesTheCacheFile) {
    eng::test::ScratchDir dir("zv-settings-cache");
    ASSERT_FALSE(dir.Path().empty());
    // Sends the cache file to the scratch folder, so no real data folder is touched.
    eng::Folders::SetDataDir(dir.Path());
    Document::RegisterType();
    const std::shared_ptr<ZVServer::Server::ServerCache> cache =
        ZVServer::Server::ServerCache::Create(nullptr);
    ZVServer::Server::QueueItem item;
    item.cacheKey = "games-settings";
    item.request = std::make_shared<ZVServer::Server::Request>();
    // Marks the answer as one to be stored on disk; the test is about what ends up in that file.
    item.request->cacheToDisk = true;
    // Unlike the answers of the other tests, these are made by a real cache that could keep them,
    // so a rejection also has to keep the document out of the cache.
    const auto answer = [&](const std::string& settings) {
        ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(
            R"({"hits": {}, "order": [], "helper_objects": {"settings": )" + settings + "}}");
        return cache->CreateObjectHandler(*decoded.AsHashtable(), item);
    };
    manager.Initialise(nullptr);
    (void)manager.GetGameSettings();
    // The good document has the lower "updated_on", 5 against the 9 of the bad ones. A cache that
    // only preferred the newer document would replace it.
    manager.GetGameSettingsSuccess(answer(R"({"gameID": "dravolk", "abGroup": "good", "updated_on": 5})"));
    // What the manager's cache write does after a good document.
    cache->WriteOutSerializeCache(false);
    for (const char* bad :
         {R"({"gameID": "dravolk", "updated_on": 9})", R"({"gameID": "dravolk", "junk": 1, "updated_on": 9})",
          R"({"gameID": "dravolk", "audioSettings": [1], "updated_on": 9})"}) {
        manager.GetGameSettingsSuccess(answer(bad));
        EXPECT_EQ(CurrentGroup(), "good") << bad;
    }
    // Writes once more after the bad answers: had one of them been kept in memory, it would reach
    // the file now.
    cache->WriteOutSerializeCache(false);
    Document::RegisterType();
    const std::shared_ptr<ZVServer::Server::ServerCache> restarted =
        ZVServer::Server::ServerCache::Create(nullptr);
    // The second cache starts empty and knows only what the file holds, as after a restart of the
    // app.
    restarted->LoadCache();
    const auto stored = restarted->GetObject(std::string(Document::OBJECT_ID));
    ASSERT_TRUE(stored && stored->objectData);
    const auto document = std::dynamic_pointer_cast<Document>(stored->objectData);
    ASSERT_TRUE(document);
    // Fills the document from its stored data before the group is read.
    document->Populate();
    EXPECT_EQ(document->abGroup, "good");
    // Takes back the redirection while the scratch folder still exists.
    eng::Folders::Reset();
}

TEST_F(GameSettingsManagerTest, TheReceivedEventMeasuresTheWaitWithoutPauses) {
    ZVCore::UseStatsManager useStats;
    // Use statistics have to be registered, because without them the manager sends no received
    // event.
    ZVCore::Umbrella::InitialiseCoreUmbrella(nullptr, nullptr, &useStats, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr);
    // The duration is the answer time minus the start of the wait minus all paused time, and never
    // below 0. With a pause from 2000 to 2500 it is 4000 - 1000 - 500 = 2500. Pauses before the
    // wait are subtracted as well: 4000 - 1000 - 400 = 2600. A second resume without a new pause
    // adds nothing, and 90000 of pause would turn 3000 negative, so 0 is sent.
    const struct {
        const char* name;
        std::int64_t loadingStart; // relative to START; -1: the wait has not started
        std::vector<std::pair<std::int64_t, bool>> pauses;
        std::int64_t answeredAt;
        float duration;
    } cases[] = {
        {"wait not started", -1, {}, 5000, 0.0f},
        {"no pause", 1000, {}, 4000, 3000.0f},
        {"paused during the wait", 1000, {{2000, true}, {2500, false}}, 4000, 2500.0f},
        {"paused before the wait", 1000, {{0, true}, {400, false}}, 4000, 2600.0f},
        {"resumed twice", 1000, {{2000, true}, {2500, false}, {3000, false}}, 4000, 2500.0f},
        {"longer pause than the wait", 1000, {{-90000, true}, {0, false}}, 4000, 0.0f},
    };
    for (const auto& c : cases) {
        ScriptedManager probe;
        probe.Initialise(nullptr);
        // The -1 is passed on as it is and not added to START, since the manager reads it as a
        // wait that has not begun.
        if (c.loadingStart >= 0)
            probe.SetLoadingStartTimeSource([start = START + c.loadingStart] { return start; });
        else
            probe.SetLoadingStartTimeSource([] { return std::int64_t{-1}; });
        for (const auto& [at, paused] : c.pauses) {
            // The clock has to be set first, because the pause call takes its time from it.
            At(START + at);
            probe.DoOnApplicationPause(paused);
        }
        At(START + c.answeredAt);
        (void)probe.GetGameSettings();
        probe.GetGameSettingsSuccess(SettingsAnswer("A"));
        // Each case has its own manager, so exactly one event is expected for the one document
        // taken.
        ASSERT_EQ(probe.analyticsEvents.size(), 1u) << c.name;
        const ClosedSchema& event = *probe.analyticsEvents.front();
        EXPECT_EQ(event.GetEventName(), "game_settings_received");
        // Looked up by name, with null for a missing parameter, so the pointer is asserted before
        // it is read.
        const ZVCore::Value* duration = event.GetParameters().Find("game_settings_duration");
        ASSERT_TRUE(duration) << c.name;
        EXPECT_FLOAT_EQ(duration->ToFloat(), c.duration) << c.name;
        const ZVCore::Value* boots = event.GetParameters().Find("game_boot_count");
        ASSERT_TRUE(boots) << c.name;
        EXPECT_EQ(boots->ToInt(), useStats.GetNumberOfBoots());
    }
}

} // namespace
} // namespace ZVGameSettings
