/*
 * Checks the player handler without a backend, by looking at the requests it leaves in the queue
 * and at the events it sends. The fixture stores a player id before initialising the handler,
 * which makes it fetch that player instead of creating one. The tests then pass in records,
 * identifiers and tokens directly and compare the queued updates with what the current record
 * already holds. Segment ids arrive through a server event, and the last test checks the parsing
 * of the player record on its own.
 */
#include "kit/ZVServer/Player/PlayerHandler.hpp"

#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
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
using ZVCore::ArrayList;
using ZVCore::Hashtable;

constexpr const char* PLAYER_ID = "p-1";
constexpr const char* ID_HASH = "BD455D85775C16FA1608B9E77AD9C3DC";   // MD5 of "ABCD-1234"
constexpr const char* ZERO_HASH = "9F89C84A559F573636A47FF8DAED0D33"; // MD5 of the all-zero id
constexpr const char* ZERO_ID = "00000000-0000-0000-0000-000000000000";

// Makes a record with just the two fields that the upload decisions compare. nullopt means the
// record has no value, which the handler treats differently from an empty string.
std::shared_ptr<Player> Record(std::optional<std::string> advertisingID,
                               std::optional<std::string> pushToken) {
    auto player = std::make_shared<Player>();
    player->advertisingID = std::move(advertisingID);
    player->pushNotificationToken = std::move(pushToken);
    return player;
}

// A stored player: the handler fetches it at start, and its update requests wait in the queue.
class PlayerHandlerTest : public ::testing::Test {
protected:
    // The id must be set before Initialise, since the handler decides there whether a player is
    // already stored. The server area is registered first so that the umbrella can reach the
    // handler.
    void SetUp() override {
        m_run.server.GetAuthPlayer().authPlayerId = PLAYER_ID;
        m_run.RegisterServerArea(&m_handler, nullptr);
        m_handler.Initialise(&m_run.server, m_run.Device(), nullptr);
    }

    // The player updates queued so far, by their arguments.
    [[nodiscard]] std::vector<Hashtable> Updates() const {
        // Reads the whole queue each time, so the result grows during a test and an earlier update
        // keeps its index. The GET queued at start has another method and is left out.
        std::vector<Hashtable> updates;
        for (const auto& item : m_run.Queued())
            if (item->request->method == "PUT" && item->request->endpoint == "users") {
                EXPECT_EQ(item->request->uriObject, PLAYER_ID);
                updates.push_back(item->request->requestData.args);
            }
        return updates;
    }

    // The order of these members matters: the run works in the folder and the handler uses the
    // run's server, so each is built after what it needs and destroyed before it.
    ScratchFolder m_folder;
    KitServerRun m_run{m_folder.Path()};
    ZVServer::Player::PlayerHandler m_handler;
};

TEST_F(PlayerHandlerTest, AStoredPlayerIsFetched) {
    // SetUp has already initialised the handler, so the queue holds its fetch and nothing else.
    const auto queued = m_run.Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->request->method, "GET");
    EXPECT_EQ(queued[0]->request->endpoint, "users");
    EXPECT_EQ(queued[0]->request->uriObject, PLAYER_ID);
}

// Stands outside the fixture because each row needs a fresh queue and a handler that starts
// without a record.
TEST(PlayerHandlerAdvertisingId, TheHashIsUploadedOnlyWhenTheIdIsRealAndNew) {
    // The id is put into upper case before hashing, so "abcd-1234" and "ABCD-1234" give the same
    // ID_HASH. The record holds a hash and not the id, so the comparison is between hashes: an
    // equal one uploads nothing and a different one is replaced.
    const struct {
        const char* name;
        bool withRecord;
        std::optional<std::string> recordHash;
        const char* advertisingId;
        std::optional<std::string> uploaded;
    } cases[] = {
        {"new id, hashed in upper case", true, std::nullopt, "abcd-1234", ID_HASH},
        {"id the backend already holds", true, ID_HASH, "ABCD-1234", std::nullopt},
        {"another id than the backend's", true, ZERO_HASH, "ABCD-1234", ID_HASH},
        {"withheld id", true, std::nullopt, ZERO_ID, std::nullopt},
        {"no record yet", false, std::nullopt, "ABCD-1234", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        KitServerRun run(folder.Path());
        // With a stored player Initialise queues a GET, which the method filter below leaves out.
        run.server.GetAuthPlayer().authPlayerId = PLAYER_ID;
        run.RegisterServerArea(nullptr, nullptr);
        ZVServer::Player::PlayerHandler handler;
        handler.Initialise(&run.server, nullptr, nullptr);
        // Without this call the handler has nothing to compare the new hash with, and the last row
        // expects no upload.
        if (c.withRecord) handler.SetPlayer(Record(c.recordHash, std::nullopt));

        handler.GotAdvertisingIdentifier(c.advertisingId, true);

        std::vector<std::string> uploads;
        for (const auto& item : run.Queued())
            if (item->request->method == "PUT")
                uploads.push_back(item->request->requestData.args.GetString("advertising_id"));
        // Comparing whole lists also catches an upload that was queued twice.
        EXPECT_EQ(uploads, c.uploaded ? std::vector<std::string>{*c.uploaded} : std::vector<std::string>{});
    }
}

TEST_F(PlayerHandlerTest, ThePushTokenIsUploadedWhenItDiffersFromTheRecord) {
    // With no record there is nothing to compare the token with, so it is not sent, even though a
    // player id is stored.
    m_handler.GotNotificationToken("tok");
    EXPECT_TRUE(Updates().empty()) << "no record yet";

    m_handler.SetPlayer(Record(std::nullopt, "tok"));
    m_handler.GotNotificationToken("tok");
    EXPECT_TRUE(Updates().empty());

    m_handler.GotNotificationToken("new");
    // The count covers the whole test, so one entry means that the two earlier calls queued
    // nothing.
    ASSERT_EQ(Updates().size(), 1u);
    EXPECT_EQ(Updates()[0].GetString("push_notification_token"), "new");

    // A record without a token differs from an empty one: sent, with the base arguments only.
    m_handler.SetPlayer(Record(std::nullopt, std::nullopt));
    m_handler.GotNotificationToken("");
    // The new update is the second entry, as the one for "new" is still waiting in the queue.
    ASSERT_EQ(Updates().size(), 2u);
    EXPECT_FALSE(Updates()[1].ContainsKey("push_notification_token"));
}

TEST_F(PlayerHandlerTest, SegmentIdsFromExtraDataAreJoinedAndSaved) {
    // The rows run in order on one handler. The second row has no "segment_ids" key and expects
    // the "a,b" left by the first, while an empty list or a value that is not a list clears the
    // text.
    const struct {
        const char* name;
        Hashtable extraData;
        std::string segmentId;
    } cases[] = {
        {"two ids", Hashtable{{"segment_ids", ArrayList{"a", "b"}}}, "a,b"},
        {"other extra data leaves them", Hashtable{{"freeze_requests", true}}, "a,b"},
        {"numbers read as text", Hashtable{{"segment_ids", ArrayList{7, "c"}}}, "7,c"},
        {"no ids", Hashtable{{"segment_ids", ArrayList{}}}, ""},
        {"not a list", Hashtable{{"segment_ids", "a"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent through the static event, so the handler must already be listening, which SetUp
        // arranges by initialising it.
        ServerEvents::SendExtraDataEvent(c.extraData);
        EXPECT_EQ(m_handler.GetSegmentId(), c.segmentId);
        // The default "-" tells a saved empty text from a key that was never written.
        EXPECT_EQ(KitServerRun::Core().GetString(ZVCore::ServerBucket::GAME_SEGMENT_ID, "-"), c.segmentId);
    }
}

TEST_F(PlayerHandlerTest, AnswersWithoutAPlayerAreAnnouncedAndNeverRead) {
    std::vector<std::shared_ptr<Player>> created, got;
    ServerEvents::NewPlayer.Subscribe(
        [&](const std::shared_ptr<Player>& player) { created.push_back(player); });
    ServerEvents::GotPlayer.Subscribe([&](const std::shared_ptr<Player>& player) { got.push_back(player); });

    // The two calls lead to different events: PlayerCreated sends NewPlayer and HandlePlayer sends
    // GotPlayer, each with the null passed on.
    m_handler.PlayerCreated(nullptr);
    m_handler.HandlePlayer(nullptr, nullptr);
    EXPECT_EQ(created, std::vector<std::shared_ptr<Player>>{nullptr});
    EXPECT_EQ(got, std::vector<std::shared_ptr<Player>>{nullptr});
    EXPECT_EQ(m_handler.GetCountryCode(), std::nullopt);

    // A record stays until a later answer brings another one.
    auto record = Record(std::nullopt, std::nullopt);
    record->country = "DE";
    m_handler.HandlePlayer(record, nullptr);
    // The null answer does not replace the record, so the country is still "DE" afterwards.
    m_handler.HandlePlayer(nullptr, nullptr);
    EXPECT_EQ(m_handler.GetCountryCode(), "DE");
    // The same country is also available through the umbrella, because SetUp registered this
    // handler with the server area.
    EXPECT_EQ(ZVCore::Umbrella::Server()->GetPlayerCountryCode(), "DE");
}

TEST(PlayerRecord, ParsesEveryKeyOfThePlayerAnswer) {
    // This test has no fixture, so it resets the static state itself at both ends.
    eng::ResetAllStatics();
    Player player;
    player.ParseResponse(Hashtable{{"object_id", "p-9"},
                                   {"object_type", "player"},
                                   {"updated_on", std::int64_t{5}},
                                   {"country", "NL"},
                                   {"push_notification_token", "tok"},
                                   {"status", "active"},
                                   {"last_active", std::int64_t{1'700'000'000'123}},
                                   {"player_type", "human"},
                                   {"acquisition", ArrayList{Hashtable{{"status", "organic"},
                                                                       {"source", "store"},
                                                                       {"source_hash", "sh"},
                                                                       {"campaign", "spring"},
                                                                       {"campaign_hash", "ch"}}}},
                                   {"record_analytics", true},
                                   {"advertising_id", "ad"},
                                   {"vendor_id", "ven"},
                                   {"pristine_player", true},
                                   {"circlet_business_token", "biz"},
                                   {"adjust_id", "adj"},
                                   {"is_reinstall", true}},
                         true);
    EXPECT_EQ(player.objectID, "p-9");
    EXPECT_EQ(player.updatedOn, 5);
    EXPECT_EQ(player.country, "NL");
    EXPECT_EQ(player.pushNotificationToken, "tok");
    EXPECT_EQ(player.status, "active");
    // This value does not fit into 32 bits, so a narrower field or conversion would change it.
    EXPECT_EQ(player.lastActive, 1'700'000'000'123);
    EXPECT_EQ(player.playerType, "human");
    // The list is optional, so its presence and size are asserted before front() is dereferenced.
    ASSERT_TRUE(player.acquisition);
    ASSERT_EQ(player.acquisition->size(), 1u);
    const Player::Acquisition& acquisition = *player.acquisition->front();
    EXPECT_EQ(acquisition.status, "organic");
    EXPECT_EQ(acquisition.source, "store");
    EXPECT_EQ(acquisition.sourceHash, "sh");
    EXPECT_EQ(acquisition.campaign, "spring");
    EXPECT_EQ(acquisition.campaignHash, "ch");
    EXPECT_TRUE(player.recordAnalytics);
    EXPECT_EQ(player.advertisingID, "ad");
    EXPECT_EQ(player.vendorID, "ven");
    EXPECT_TRUE(player.pristinePlayer);
    EXPECT_EQ(player.circletBusinessToken, "biz");
    EXPECT_EQ(player.adjustID, "adj");
    EXPECT_TRUE(player.reinstall);
    // The client never uploads the record itself.
    EXPECT_TRUE(player.GenerateHashTable(true).Empty());
    eng::ResetAllStatics();
}

} // namespace
} // namespace ZVServer::test
