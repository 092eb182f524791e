/*
 * Runs the player start-up against a local test backend and checks both the requests it receives
 * and the events the kit sends. A Start is one launch over a data folder: its constructor prepares
 * the A/B groups and registers the server area, and Boot then lets the player handler create or
 * fetch the player. Tests script replies and random draws and add listeners before Boot, then run
 * frames until an event or a queue state appears. The player id and the drawn groups persist in
 * the folder, so a second Start over the same folder acts as the next launch.
 */
#include "kit/ZVServer/Player/PlayerHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/Random.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/GameSettingsServer.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::test {
namespace {

using Events::ServerEvents;
using Requests::Player;
using ZVCore::Hashtable;
using ZVCore::Value;

constexpr std::string_view AB_TEST_GROUP = ZVCore::BucketClientAB::AB_TEST_GROUP;

// Only "t1" can be drawn. Its weights 1 and 3 make 4 in total, so a draw up to 1 gives "one" (A)
// and a higher one gives "three" (B).
std::shared_ptr<const ClientAB::ClientABTestScriptable> Tests() {
    auto list = std::make_shared<ClientAB::ClientABTestScriptable>();
    list->clientABTests.push_back({true, "t1", {{"one", 1.0f}, {"three", 3.0f}}});
    list->clientABTests.push_back({false, "t2", {{"only", 1.0f}}});
    return list;
}

// The player events of one run.
struct Heard {
    // The owner pointer and the name together identify a subscription, so the destructor can
    // rebuild the same tokens. The two names keep both subscriptions apart under one owner.
    Heard() {
        ServerEvents::NewPlayer.Subscribe(
            this, "created", [this](const std::shared_ptr<Player>& player) { created.push_back(player); });
        ServerEvents::GotPlayer.Subscribe(
            this, "got", [this](const std::shared_ptr<Player>& player) { got.push_back(player); });
    }
    // The callbacks capture this and the events outlive the object, so both must be removed before
    // the vectors are destroyed.
    ~Heard() {
        ServerEvents::NewPlayer.Unsubscribe(eng::EventToken(this, "created"));
        ServerEvents::GotPlayer.Unsubscribe(eng::EventToken(this, "got"));
    }
    // Null players are kept too, so the size counts events and not only players.
    std::vector<std::shared_ptr<Player>> created;
    std::vector<std::shared_ptr<Player>> got;
};

// One start of the kit: the A/B groups and the player handler made as start-up makes them.
struct Start {
    Start(const std::filesystem::path& dataDir, const eng::test::TestBackend& backend)
        : run(dataDir, &backend) {
        // The list has to be in place before Boot, where the groups for the create request are
        // drawn.
        groups.Initialise(Tests());
        run.RegisterServerArea(&handler, &groups);
    }
    // Kept apart from the constructor so that a test can script a draw or subscribe a listener
    // between the two steps.
    void Boot() { handler.Initialise(&run.server, run.Device(), &groups); }

    // Declared first, so it is built before the other members and destroyed after them. The
    // handler is declared last and goes first, while the server and groups it was given still
    // exist.
    KitServerRun run;
    Heard heard;
    ClientAB::ClientABTestSystem groups;
    ZVServer::Player::PlayerHandler handler;
};

class PlayerBackendTest : public ::testing::Test {
protected:
    // The backend pointer is checked here because a fatal assertion cannot be used in a
    // constructor. A failure in SetUp keeps the test body from running with a null backend.
    void SetUp() override { ASSERT_NE(m_backend, nullptr); }

    // Belongs to the fixture and not to a Start, so the files of one launch are still there for
    // the next.
    ScratchFolder m_folder;
    std::unique_ptr<eng::test::TestBackend> m_backend = eng::test::TestBackend::Start();
};

TEST_F(PlayerBackendTest, TheFirstStartCreatesThePlayerAndTheNextOneFetchesIt) {
    // Carries the id out of the first block. Each launch has its own block so that the first is
    // fully torn down before the second opens the same folder.
    std::string playerId;
    {
        Start first(m_folder.Path(), *m_backend);
        // 3.5 lies above the first running weight of 1 and within the total of 4, so "t1" falls
        // into its second group.
        eng::Random::Script({3.5});
        first.Boot();
        ASSERT_TRUE(first.run.RunUntil([&] { return !first.heard.created.empty(); }));

        const auto creates = m_backend->Calls("POST", "users");
        ASSERT_EQ(creates.size(), 1u);
        const std::optional<std::string> groups = creates[0].Payload("client_ab_groups");
        ASSERT_TRUE(groups);
        // The backend gets the letter "B", while the save data checked below holds the group id
        // "three". The unassignable "t2" appears in neither.
        EXPECT_EQ(Server::JSON::JsonDecode(*groups), Value(Hashtable{{"t1", "B"}}));
        EXPECT_EQ(creates[0].Payload("locale"), KitServerRun::Core().DeviceGetLanguageCode());
        EXPECT_EQ(first.run.Core().GetString(AB_TEST_GROUP, "", "t1"), "three");
        EXPECT_EQ(first.run.Core().GetString(AB_TEST_GROUP, "", "t2"), "");

        ASSERT_EQ(first.heard.created.size(), 1u);
        ASSERT_NE(first.heard.created[0], nullptr);
        // A created player is announced through NewPlayer only; GotPlayer belongs to the fetch in
        // the second launch.
        EXPECT_TRUE(first.heard.got.empty());
        playerId = first.run.server.GetAuthPlayer().authPlayerId;
        ASSERT_FALSE(playerId.empty());
        EXPECT_EQ(first.heard.created[0]->objectID, playerId);
    }
    {
        Start second(m_folder.Path(), *m_backend);
        // A new draw of 0.0 would pick "one", so the group still being "three" at the end shows
        // that the saved choice was used.
        eng::Random::Script({0.0});
        second.Boot();
        ASSERT_TRUE(second.run.RunUntil([&] { return !second.heard.got.empty(); }));

        EXPECT_EQ(second.run.server.GetAuthPlayer().authPlayerId, playerId);
        const auto fetches = m_backend->Calls("GET", "users/" + playerId);
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_TRUE(fetches[0].signatureValid);
        // The backend's call list spans both launches, so a count of one means that the second
        // launch sent no create request.
        EXPECT_EQ(m_backend->Calls("POST", "users").size(), 1u);
        ASSERT_NE(second.heard.got[0], nullptr);
        EXPECT_EQ(second.heard.got[0]->objectID, playerId);
        EXPECT_TRUE(second.heard.created.empty());
        // No group was drawn again; the first run's choice holds.
        EXPECT_EQ(eng::Random::ScriptedLeft(), 1u);
        EXPECT_EQ(second.groups.GetGroupIDFromTestID("t1"), "three");
    }
}

// Until the player exists only the create request goes out; a listener of the new-player event then asks
// again, and that request is sent signed with the new credentials.
TEST_F(PlayerBackendTest, TheNewPlayerEventLetsListenersFetchAgain) {
    // Counts the answers from the server and the failures; answers from the cache are ignored, so
    // they cannot end the wait below.
    class Settings final : public Requests::GameSettingsServer::IDelegate {
    public:
        void GetGameSettingsSuccess(const std::shared_ptr<Server::ResponseObjectHandler>&) override {
            ++answers;
        }
        void GetGameSettingsCache(const std::shared_ptr<Server::ResponseObjectHandler>&) override {}
        void GetGameSettingsFail() override { ++failures; }
        int answers = 0;
        int failures = 0;
    } settings;
    m_backend->Script("GET", "games-settings", eng::test::TestBackendReply::Resources("{}"));

    Start start(m_folder.Path(), *m_backend);
    Requests::GameSettingsServer settingsServer(&settings);
    // Asked before there is a player. The single GET expected below shows that this call does not
    // reach the backend by itself.
    settingsServer.GetGameSettings(0);
    // Subscribed before Boot, so the listener is in place when the player is created.
    ServerEvents::NewPlayer.Subscribe(
        &settings, "refetch", [&](const std::shared_ptr<Player>&) { settingsServer.GetGameSettings(0); });
    start.Boot();
    // Waiting for either outcome lets a failure show up in the checks below instead of running
    // until the wait gives up.
    ASSERT_TRUE(start.run.RunUntil([&] { return settings.answers + settings.failures > 0; }));

    const auto fetches = m_backend->Calls("GET", "games-settings");
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_TRUE(fetches[0].signatureValid);
    EXPECT_EQ(settings.answers, 1);
    // The listener refers to locals of this test, so it has to be removed before they go out of
    // scope.
    ServerEvents::NewPlayer.Unsubscribe(eng::EventToken(&settings, "refetch"));
}

TEST_F(PlayerBackendTest, ACreateAnswerWithoutAPlayerIsAnnouncedWithNone) {
    // The create request succeeds with status 201, but its body holds no record.
    m_backend->Script("POST", "users", eng::test::TestBackendReply::Resources("{}", 201));
    Start start(m_folder.Path(), *m_backend);
    start.Boot();
    ASSERT_TRUE(start.run.RunUntil([&] { return !start.heard.created.empty(); }));

    // One null entry, not an empty list: the event is sent once and carries no player.
    EXPECT_EQ(start.heard.created, std::vector<std::shared_ptr<Player>>{nullptr});
    EXPECT_EQ(start.handler.GetCountryCode(), std::nullopt);
    EXPECT_TRUE(start.run.server.GetAuthPlayer().authPlayerId.empty());
}

// The backend goes away right after the player was created, while the settings are still to come, and
// comes back on the same address: the run ends with its player and the backend's settings, each heard
// once.
TEST_F(PlayerBackendTest, ABackendOutageDuringStartUpEndsWithAPlayerAndFreshSettings) {
    // The value "fresh" marks settings that came from the backend; the last checks look for it.
    m_backend->Script(
        "GET", "games-settings",
        eng::test::TestBackendReply::Resources(
            R"({"hits": {}, "order": [], "helper_objects": {"settings": {"object_id": "settings",
                          "object_type": "game", "gameID": "dravolk", "abGroup": "fresh"}}})"));
    Start start(m_folder.Path(), *m_backend);
    ZVGameSettings::GameSettingsManager settings;
    settings.Initialise(nullptr);
    // Counts the update events, and its address also serves as the owner of the outage listener.
    int updates = 0;
    const eng::EventToken updated =
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe([&] { ++updates; });
    // After the settings manager's own listener, which has queued its request by then.
    ServerEvents::NewPlayer.Subscribe(&updates, "outage",
                                      [&](const std::shared_ptr<Player>&) { m_backend->Stop(); });
    start.Boot();
    (void)settings.GetGameSettings();
    // The listener stops the backend during this event, so from here on the queued settings
    // request has nothing to connect to.
    ASSERT_TRUE(start.run.RunUntil([&] { return !start.heard.created.empty(); }));
    // Frames with the sockets given real time to fail: about twenty virtual seconds.
    (void)start.run.RunUntil([] { return false; }, std::chrono::milliseconds(700));
    EXPECT_EQ(updates, 0) << "no settings without a backend";
    EXPECT_TRUE(m_backend->Calls("GET", "games-settings").empty());

    // The scripted reply and the recorded calls are still there after the restart: the settings
    // arrive without being scripted again, and the earlier create request is still counted.
    ASSERT_TRUE(m_backend->Restart());
    ASSERT_TRUE(start.run.RunUntil([&] { return updates > 0; }));
    // One more second or so of frames gives a repeated event or request time to appear before the
    // exact counts are checked.
    for (int frame = 0; frame < 60; ++frame)
        start.run.engine.RunFrame(KitServerRun::DT);

    EXPECT_FALSE(start.run.server.GetAuthPlayer().authPlayerId.empty());
    EXPECT_EQ(start.heard.created.size(), 1u);
    EXPECT_EQ(m_backend->Calls("POST", "users").size(), 1u);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(settings.HasSettings());
    EXPECT_EQ(settings.GetGameSettings()->abGroup, "fresh");
    ServerEvents::NewPlayer.Unsubscribe(eng::EventToken(&updates, "outage"));
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(updated);
}

// A start-up request that ends in an error (not a lost connection) is sent again when the backend is
// seen again, here at a resume; its listeners hear the player once.
TEST_F(PlayerBackendTest, AFailedCreateIsSentAgainWhenTheBackendIsSeenAgain) {
    m_backend->Script("POST", "users", eng::test::TestBackendReply::Status(500));
    Start start(m_folder.Path(), *m_backend);
    start.Boot();
    // The failed request stays in the queue marked ERROR, which is what the later resend picks up.
    // Waiting for that state makes sure the 500 answer has been handled.
    ASSERT_TRUE(start.run.RunUntil([&] {
        const auto queued = start.run.Queued();
        return queued.size() == 1 && queued[0]->status == Server::QueueStatus::ERROR;
    }));
    // Ninety further frames would give an automatic retry time to go out.
    for (int frame = 0; frame < 90; ++frame)
        start.run.engine.RunFrame(KitServerRun::DT);
    EXPECT_EQ(m_backend->Calls("POST", "users").size(), 1u) << "an error is not retried by the queue";
    EXPECT_TRUE(start.heard.created.empty());

    m_backend->Script("POST", "users",
                      std::vector<eng::test::TestBackendReply>{}); // the built-in answer again
    // False means the application resumes; this is the step that sends the failed request again.
    start.run.server.DoOnApplicationPause(false);
    ASSERT_TRUE(start.run.RunUntil([&] { return !start.heard.created.empty(); }));
    for (int frame = 0; frame < 60; ++frame)
        start.run.engine.RunFrame(KitServerRun::DT);

    const auto creates = m_backend->Calls("POST", "users");
    ASSERT_EQ(creates.size(), 2u);
    // No draw is scripted here, so the groups are compared between the two sends and not with a
    // fixed letter.
    EXPECT_EQ(creates[1].Payload("client_ab_groups"), creates[0].Payload("client_ab_groups"))
        << "the same groups as the first send";
    EXPECT_EQ(start.heard.created.size(), 1u);
    EXPECT_FALSE(start.run.server.GetAuthPlayer().authPlayerId.empty());
}

// What --verbose shows of the backend: each request's method, endpoint, status and time, each cache file
// written and read; never a creation key, player id, install id or signature.
TEST_F(PlayerBackendTest, TheLogNamesEachRequestAndCacheFileButNoCredential) {
    // Created before the first launch so that it captures the log of both.
    eng::LogCapture logs;
    std::string playerId;
    std::string installId;
    {
        Start first(m_folder.Path(), *m_backend);
        first.Boot();
        ASSERT_TRUE(first.run.RunUntil([&] { return !first.heard.created.empty(); }));
        // Writes the cache explicitly, so that the second launch finds a file to read and both
        // cache lines can appear in the log.
        first.run.server.WriteOutCache(false);
        // Both ids are copied out while the server that holds them still exists.
        playerId = first.run.server.GetAuthPlayer().authPlayerId;
        installId = first.run.server.GetAuthPlayer().authInstallId;
    }
    {
        Start second(m_folder.Path(), *m_backend);
        second.Boot();
        ASSERT_TRUE(second.run.RunUntil([&] { return !second.heard.got.empty(); }));
    }

    // The player id in the fetch line is replaced by an asterisk, and the expected text ends
    // before the time because that varies.
    for (const char* line :
         {"POST users 200 in ", "POST users code 201", "GET users/* 200 in ",
          "cache file pelto_cache.dat.gz1 written", "cache file pelto_cache.dat.gz1 read: "})
        EXPECT_TRUE(logs.Contains(line)) << line;
    // Gathers the values that must stay out of the log: the two ids, each player's creation key
    // and each request hash the backend received.
    std::vector<std::string> secrets = {playerId, installId};
    for (const eng::test::TestBackendPlayer& player : m_backend->Players())
        secrets.push_back(player.creationKey);
    for (const eng::test::TestBackendCall& call : m_backend->Calls())
        if (call.requestDataHash) secrets.push_back(*call.requestDataHash);
    // The two ids account for two entries, so at least two more must have come from the backend's
    // records; otherwise the search would cover too little.
    ASSERT_GE(secrets.size(), 4u);
    // An empty string is found at position 0 of every message, so an empty entry would make the
    // search below fail for the wrong reason.
    for (const std::string& secret : secrets)
        ASSERT_FALSE(secret.empty());
    for (const eng::LogEntry& entry : logs.Entries())
        for (const std::string& secret : secrets)
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
}

} // namespace
} // namespace ZVServer::test
