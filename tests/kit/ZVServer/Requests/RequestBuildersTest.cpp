/*
 * Calls the request builders of the settings, player, consent, analytics and ad adapters and
 * compares what lands in the server's queue with a table of expectations. The fixture fixes the
 * clock and signs a player in, then one loop makes each call, takes the newest queue item and
 * checks its route, flags, arguments, payload and callback. The rows share one server and one
 * queue, so they run in table order and each judges only the item it added. Two smaller tests
 * cover the group payload of a create request and the numbering of the adapters' request groups.
 */
#include "kit/ZVServer/Requests/AdsServer.hpp"
#include "kit/ZVServer/Requests/GDPRServer.hpp"
#include "kit/ZVServer/Requests/GameSettingsServer.hpp"
#include "kit/ZVServer/Requests/PlayerServer.hpp"
#include "kit/ZVServer/Requests/PlayersRequest.hpp"
#include "kit/ZVServer/Requests/ServerAnalytics.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::test {
namespace {

using Requests::PlayersRequest;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

// SetUp sets the engine clock to this value, which lets the ad impression row expect an exact
// device_time_ms.
constexpr std::int64_t NOW_MS = 1'700'000'000'000;
constexpr const char* PLAYER_ID = "p-1";

// Gives the keys in the table's iteration order, so comparing two results checks the order in
// which arguments were added as well as which ones are there.
std::vector<std::string> Keys(const Hashtable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table)
        keys.push_back(key);
    return keys;
}

// The base arguments every options class sends, then `more` in order.
Hashtable BaseArgs(std::initializer_list<Hashtable::Entry> more = {}) {
    // These two come first, and the extra entries follow in the order given, because the loop
    // compares key order too. The create row is the exception and expects an empty table instead
    // of this base.
    Hashtable args{{"limit", 1000}, {"sort_by", "new"}};
    for (const auto& [key, value] : more)
        args.Set(key, value);
    return args;
}

// The switches of a request, all off by default, so a row names only the ones it expects to be on.
// The loop compares all four, which means a switch that is on without being named fails the row as
// well.
struct Flags {
    bool cacheToDisk = false;
    bool forceDoRequest = false;
    bool retryRequestFromDisk = false;
    bool ignoreFrozenRequestsFlag = false;
};

// A kit with a fixed clock, a signed-in player and one adapter of each kind, made afresh for each
// test, so a test starts with none of another's queued requests.
class RequestBuildersTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Time::SetEpochMs(NOW_MS);
        m_run.RegisterServerArea(nullptr, nullptr);
        // Requests other than the create one wait for a player.
        m_run.server.GetAuthPlayer().authPlayerId = PLAYER_ID;
    }

    // The run is built from this folder's path, so the folder must be declared before it. Members
    // are destroyed in reverse order, which takes the adapters down first, then the run, and the
    // folder last.
    ScratchFolder m_folder;
    KitServerRun m_run{m_folder.Path()};
    // Adapters live as long as their requests may answer.
    Requests::GameSettingsServer m_settings{nullptr};
    Requests::PlayerServer m_players{nullptr};
    Requests::GDPRServer m_consent;
    Requests::AdsServer m_ads;
};

// Each row is one call and everything its queued request should look like. To cover a new builder,
// add a row; the loop below needs no change.
TEST_F(RequestBuildersTest, EachBuilderQueuesItsRequest) {
    // Only the source is filled in. The acquisition row then expects all five keys, with null for
    // the four unset ones, so unset fields are sent and not dropped.
    const auto acquisition = std::make_shared<Requests::Player::Acquisition>();
    acquisition->source = "store";
    const auto noop = [](const std::shared_ptr<Server::ResponseObjectHandler>&) {};
    const std::string vendorId = "D111F50A599B0A9FE3EF9E1C6B68EC88"; // MD5 of the device id
    // Read from the device and not written out, so the create row holds whatever language the
    // device reports.
    const std::string locale = KitServerRun::Core().DeviceGetLanguageCode();
    ASSERT_FALSE(locale.empty());

    // The rows are built in full before the first call is made. Fields are given by position, so a
    // new field must be added to each row at the same place.
    const struct {
        const char* name;
        // Runs later, inside the loop. The lambdas capture by reference, so the locals above must
        // outlive the table.
        std::function<void()> call;
        const char* method;
        const char* endpoint;
        // Compared with uriObject: the player's id for fetches and updates, empty where the
        // request addresses the endpoint as a whole.
        const char* object;
        const char* action;
        Flags flags;
        Hashtable args;
        // What the request carries apart from its arguments. Only the create and social sign-in
        // rows set it; without a value the request must have no such payload at all, not an empty
        // one.
        std::optional<Hashtable> unAuthPayload;
        std::optional<std::vector<std::string>> cacheObjectIDs;
        // The settings row passes 540000 and the options update sets 250; both must reach the
        // queue item unchanged. The other rows expect 0.
        std::int64_t cacheTimeout;
        std::string group;
        // Whether the queued callback holds a cache function. The settings, options update and
        // social sign-in rows expect one.
        bool callerCache;
    } cases[] = {
        {"settings", [&] { m_settings.GetGameSettings(540000); }, "GET", "games-settings", "", "",
         Flags{.cacheToDisk = true}, BaseArgs(), std::nullopt, std::vector<std::string>{"settings"}, 540000,
         "", true},
        {"consent refused", [&] { m_consent.UpdateGDPRAgreed("1.0", false, 1234); }, "PUT", "gdpr", "",
         "consent", Flags{.retryRequestFromDisk = true, .ignoreFrozenRequestsFlag = true},
         BaseArgs({{"consent_list", ArrayList{Hashtable{{"consent_id", "1.0"},
                                                        {"status", "refused"},
                                                        {"device_time", std::int64_t{1234}}}}}}),
         std::nullopt, std::nullopt, 0, "", false},
        {"privacy policy agreed", [&] { m_consent.UpdatePrivacyPolicyAgreed("2.1", true, 99); }, "PUT",
         "gdpr", "", "consent", Flags{.retryRequestFromDisk = true, .ignoreFrozenRequestsFlag = true},
         BaseArgs({{"consent_list", ArrayList{Hashtable{{"consent_id", "2.1"},
                                                        {"status", "consented"},
                                                        {"device_time", std::int64_t{99}}}}}}),
         std::nullopt, std::nullopt, 0, "", false},
        {"create without groups", [&] { m_players.CreatePlayer(m_run.server, std::nullopt); }, "POST",
         "users", "", "", Flags{.forceDoRequest = true}, Hashtable{},
         Hashtable{{"locale", locale}, {"vendor_id", vendorId}}, std::nullopt, 0, "", false},
        {"fetch", [&] { m_players.GetPlayer(m_run.server, PLAYER_ID); }, "GET", "users", PLAYER_ID, "",
         Flags{.ignoreFrozenRequestsFlag = true}, BaseArgs({{"player_ids", ArrayList{PLAYER_ID}}}),
         std::nullopt, std::nullopt, 0, "", false},
        {"empty push token", [&] { m_players.UpdatePlayerNotificationToken(PLAYER_ID, ""); }, "PUT", "users",
         PLAYER_ID, "", Flags{}, BaseArgs(), std::nullopt, std::nullopt, 0, "", false},
        {"push token", [&] { m_players.UpdatePlayerNotificationToken(PLAYER_ID, "tok"); }, "PUT", "users",
         PLAYER_ID, "", Flags{}, BaseArgs({{"push_notification_token", "tok"}}), std::nullopt, std::nullopt,
         0, "", false},
        {"advertising id", [&] { m_players.UpdatePlayerAdvertisingID(PLAYER_ID, "HASH"); }, "PUT", "users",
         PLAYER_ID, "", Flags{}, BaseArgs({{"advertising_id", "HASH"}}), std::nullopt, std::nullopt, 0, "",
         false},
        {"country", [&] { m_players.UpdatePlayer(PLAYER_ID, "DE"); }, "PUT", "users", PLAYER_ID, "", Flags{},
         BaseArgs({{"country", "DE"}}), std::nullopt, std::nullopt, 0, "", false},
        {"vendor id", [&] { m_players.UpdatePlayerVendorID(PLAYER_ID, "v"); }, "PUT", "users", PLAYER_ID, "",
         Flags{}, BaseArgs({{"vendor_id", "v"}}), std::nullopt, std::nullopt, 0, "", false},
        {"acquisition", [&] { m_players.UpdateAcquisition("p-2", acquisition); }, "PUT", "users", "p-2", "",
         Flags{},
         BaseArgs({{"acquisition", Hashtable{{"status", nullptr},
                                             {"source", "store"},
                                             {"source_hash", nullptr},
                                             {"campaign", nullptr},
                                             {"campaign_hash", nullptr}}}}),
         std::nullopt, std::nullopt, 0, "", false},
        {"update keeps the options' group and time-out",
         [&] {
             // Nine texts by position, each different, so two swapped ones would turn up under the
             // wrong key. The constructor's order is not the order sent: "circlet" is the fifth
             // text here, yet circlet_id goes out third after the base arguments, ahead of
             // circlet_business_token.
             PlayersRequest::UpdateOptions options("FR", "auth", "business", "name", "circlet", "token", "ad",
                                                   "vendor", "adjust");
             // The group and the time-out are set on the options and not passed to the call. They
             // must come back on the queue item as "group-7" and 250, and must not appear among
             // the arguments.
             options.requestGroupId = "group-7";
             options.cacheTimeOut = 250;
             PlayersRequest::UpdateUser("p-3", options, nullptr, noop, noop);
         },
         "PUT", "users", "p-3", "", Flags{},
         BaseArgs({{"country", "FR"},
                   {"circlet_auth_code", "auth"},
                   {"circlet_id", "circlet"},
                   {"circlet_business_token", "business"},
                   {"name", "name"},
                   {"push_notification_token", "token"},
                   {"advertising_id", "ad"},
                   {"vendor_id", "vendor"},
                   {"adjust_id", "adjust"}}),
         std::nullopt, std::nullopt, 250, "group-7", true},
        {"social sign-in",
         [&] {
             // One letter per field shows where each lands. All nine belong in the payload, while
             // the arguments stay at the two base entries.
             const PlayersRequest::FBAuthOptions options("p", "c", "b", "a", "i", "l", "g", "e", "v");
             PlayersRequest::CircletaAuthenticate(options, nullptr, noop, noop);
         },
         "POST", "users", "", "circlet-authenticate", Flags{}, BaseArgs(),
         Hashtable{{"auth_player_id", "p"},
                   {"circlet_id", "c"},
                   {"circlet_business_token", "b"},
                   {"circlet_auth_code", "a"},
                   {"install_id", "i"},
                   {"locale", "l"},
                   {"game_id", "g"},
                   {"game_edition_id", "e"},
                   {"game_edition_version", "v"}},
         std::nullopt, 0, "", true},
        {"server analytics forced",
         [&] {
             // The flag set to true adds force_record_analytics behind the events.
             Requests::ServerAnalytics::Send({ArrayList{Hashtable{{"name", "boot"}}}, true}, nullptr, noop);
         },
         "POST", "analytics_events", "", "",
         Flags{.retryRequestFromDisk = true, .ignoreFrozenRequestsFlag = true},
         BaseArgs({{"events", ArrayList{Hashtable{{"name", "boot"}}}}, {"force_record_analytics", true}}),
         std::nullopt, std::nullopt, 0, "", false},
        {"server analytics",
         [&] {
             // An empty list is still sent under "events", whereas a false flag leaves its key out
             // altogether and is not sent as false.
             Requests::ServerAnalytics::Send({ArrayList{}, false}, nullptr, noop);
         },
         "POST", "analytics_events", "", "",
         Flags{.retryRequestFromDisk = true, .ignoreFrozenRequestsFlag = true},
         BaseArgs({{"events", ArrayList{}}}), std::nullopt, std::nullopt, 0, "", false},
        {"ad impression", [&] { m_ads.SendAdlumeILRD("{\"revenue\": 1}", "u-1"); }, "POST",
         "adlume-impressions", "", "", Flags{},
         BaseArgs({{"vendor_id", vendorId},
                   {"ildr_response", "{\"revenue\": 1}"},
                   {"device_time_ms", NOW_MS},
                   {"client_unique_id", "u-1"}}),
         std::nullopt, std::nullopt, 0, "", false},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue grows from row to row, so the count is relative: the third row starts at 2 and
        // must end at 3.
        const size_t before = m_run.Queued().size();
        c.call();
        // Kept in a local because the references below point into the items it holds.
        const auto queued = m_run.Queued();
        // A builder that queued nothing would leave the previous row's item at the back, and the
        // checks below would judge the wrong request. A failure here ends the whole test, not just
        // this row.
        ASSERT_EQ(queued.size(), before + 1);
        const Server::QueueItem& item = *queued.back();
        const Server::Request& request = *item.request;
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.endpoint, c.endpoint);
        EXPECT_EQ(request.uriObject, c.object);
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.cacheToDisk, c.flags.cacheToDisk);
        EXPECT_EQ(request.forceDoRequest, c.flags.forceDoRequest);
        EXPECT_EQ(request.retryRequestFromDisk, c.flags.retryRequestFromDisk);
        EXPECT_EQ(request.ignoreFrozenRequestsFlag, c.flags.ignoreFrozenRequestsFlag);
        EXPECT_EQ(request.cacheObjectIDs, c.cacheObjectIDs);
        // The order of the keys is checked first, then the values in the next line.
        EXPECT_EQ(Keys(request.requestData.args), Keys(c.args));
        EXPECT_EQ(Value(request.requestData.args), Value(c.args));
        // Must stop on a mismatch, since the block below dereferences both payloads once the
        // expected one is set.
        ASSERT_EQ(request.unAuthPayload.has_value(), c.unAuthPayload.has_value());
        if (c.unAuthPayload) {
            EXPECT_EQ(Keys(*request.unAuthPayload), Keys(*c.unAuthPayload));
            EXPECT_EQ(Value(*request.unAuthPayload), Value(*c.unAuthPayload));
        }
        EXPECT_EQ(item.cacheTimeout, c.cacheTimeout);
        // None of the rows gives a response time-out, and a negative number is what the item then
        // carries.
        EXPECT_LT(item.responseTimeout, 0.0f);
        // Guards the two reads of callbacks[0] that follow.
        ASSERT_EQ(item.callbacks.size(), 1u);
        EXPECT_EQ(item.callbacks[0].group, c.group);
        EXPECT_EQ(static_cast<bool>(item.callbacks[0].cache), c.callerCache);
    }
    // The vendor id was made once and kept.
    EXPECT_EQ(KitServerRun::Core().GetString(ZVCore::BucketDevice::VENDOR_ID, ""), vendorId);
}

// The table above covers a create without groups. With them, a third key appears between the other
// two, and the order is part of what is checked.
TEST_F(RequestBuildersTest, CreateSendsTheGroupsBetweenLocaleAndVendorId) {
    m_players.CreatePlayer(m_run.server, Hashtable{{"t1", "B"}});
    const auto queued = m_run.Queued();
    ASSERT_EQ(queued.size(), 1u);
    const std::optional<Hashtable>& payload = queued[0]->request->unAuthPayload;
    ASSERT_TRUE(payload);
    EXPECT_EQ(Keys(*payload), (std::vector<std::string>{"locale", "client_ab_groups", "vendor_id"}));
    // The groups travel as a nested table, not as text.
    EXPECT_EQ(payload->Find("client_ab_groups")->Kind(), ZVCore::ValueKind::Hashtable);
    EXPECT_EQ(Value(*payload->GetHashtable("client_ab_groups")), Value(Hashtable{{"t1", "B"}}));
}

// Uses no fixture, because the fixture's own adapters would take the first numbers. One counter
// serves all adapter classes, so the second and third get 1 and 2 although each is the first of
// its class.
TEST(BaseServer, GroupIdsNumberAdaptersInTheOrderTheyAreMade) {
    // Brings the count back to 0, whatever ran earlier in the same process.
    eng::ResetAllStatics();
    const Requests::GameSettingsServer settings(nullptr);
    const Requests::GDPRServer consent;
    const Requests::AdsServer ads;
    EXPECT_EQ(settings.GetRequestGroup(), "ZVServer::Requests::GameSettingsServer0");
    EXPECT_EQ(consent.GetRequestGroup(), "ZVServer::Requests::GDPRServer1");
    EXPECT_EQ(ads.GetRequestGroup(), "ZVServer::Requests::AdsServer2");
    // Leaves no advanced counter behind for the tests that follow.
    eng::ResetAllStatics();
}

} // namespace
} // namespace ZVServer::test
