// The request queue against the test backend: signing and payload placement, shared sends, the player-id
// gate, cached answers, the freeze, the backend clock and requests that survive a restart.
#include "tests/kit/ZVServer/Queue/QueueTestSupport.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/SecretStore.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVServer/Requests/PlayersRequest.hpp"

#include <gmock/gmock.h>

#include <stdexcept>

namespace ZVServer::test {
namespace {

using ::testing::ElementsAre;

// A single hit named in the order list, so an answer parsed from it reports "p9" as its object id.
constexpr const char* PLAYER_HIT =
    R"({"hits": {"p9": {"object_type": "player", "object_id": "p9"}}, "order": ["p9"]})";

TEST_F(QueueTest, SignedRequestsCarryThePayloadAsQueryForGetAndAsBodyOtherwise) {
    StartServer();
    const TestBackendPlayer player = SignIn();
    // The wildcard method lets one script answer both the GET and the POST round.
    m_backend->Script("*", "games-settings", TestBackendReply::Resources(PLAYER_HIT));
    const char* members[] = {"install_id",   "game_id",           "game_edition_id", "game_edition_version",
                             "request_data", "request_data_hash", "auth_player_id"};
    for (const char* method : {"GET", "POST"}) {
        Heard heard;
        // The method is not part of the queue key: the two need arguments of their own.
        Queue(MakeRequest(method, "games-settings", Hashtable{{"limit", 1000}, {"method", method}}), heard);
        ASSERT_TRUE(RunUntil([&] { return heard.Any(); })) << method;
        EXPECT_THAT(heard.events, ElementsAre("finished")) << method;

        // Calls are filtered by method, so the last one belongs to this round.
        const eng::test::TestBackendCall call = m_backend->Calls(method, "games-settings").back();
        EXPECT_TRUE(call.signatureValid) << method;
        EXPECT_EQ(call.playerId, player.id) << method;
        for (const char* member : members)
            EXPECT_TRUE(call.Payload(member)) << method << " " << member;
        // A GET carries its members in the query and leaves the body empty. A POST moves them to a
        // JSON body but repeats the player id in the query, which is why the payload check above
        // can be the same for both.
        if (std::string_view(method) == "GET") {
            EXPECT_TRUE(call.http.body.empty());
        } else {
            // Fatal on a mismatch, because the next line indexes the first query entry.
            ASSERT_EQ(call.http.query.size(), 1u) << "only the player id rides in the query";
            EXPECT_EQ(call.http.query[0].first, "auth_player_id");
            EXPECT_EQ(call.http.Header("content-type"), "application/json");
        }
    }
}

TEST_F(QueueTest, IdenticalPendingRequestsShareOneSendAndEveryCallerHearsInOrder) {
    StartServer();
    SignIn();
    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(PLAYER_HIT));
    // Has to exist before the answers are delivered, as the error it looks for is logged while the
    // first caller is being served.
    eng::LogCapture logs;
    std::vector<std::string> order;
    std::vector<std::shared_ptr<ResponseObjectHandler>> answers;
    // The name and the flag are copied into the returned handler, which runs long after this
    // lambda has returned; the two vectors are shared by reference so that both callers write to
    // one record. A throwing caller records itself first, so the order still shows it.
    auto caller = [&](std::string name, bool throws) {
        return [&order, &answers, name, throws](const std::shared_ptr<ResponseObjectHandler>& answer) {
            order.push_back(name);
            answers.push_back(answer);
            if (throws) throw std::runtime_error("caller bug");
        };
    };
    const Hashtable args{{"limit", 1000}};
    // Queued directly rather than through the fixture's helper, because the returned keys are what
    // is compared: equal method, endpoint and arguments give equal keys, and the second call joins
    // the entry that is already waiting.
    const std::string first = m_server->QueueRequest(MakeRequest("GET", "games-settings", args), "", nullptr,
                                                     caller("first", true), nullptr, 0, -1.0f);
    const std::string second = m_server->QueueRequest(MakeRequest("GET", "games-settings", args), "", nullptr,
                                                      caller("second", false), nullptr, 0, -1.0f);
    EXPECT_EQ(first, second);

    ASSERT_TRUE(RunUntil([&] { return order.size() == 2; }));
    EXPECT_THAT(order, ElementsAre("first", "second"));
    // Both callers get the same answer object, not a copy each, so a change made by one would be
    // seen by the other.
    EXPECT_EQ(answers[0], answers[1]);
    ASSERT_NE(answers[0], nullptr);
    EXPECT_EQ(answers[0]->GetObjectId(), "p9");
    EXPECT_EQ(CallCount("GET", "games-settings"), 1u);
    EXPECT_TRUE(logs.Contains("caller bug", eng::LogLevel::Error));

    // The queue goes on after the throw.
    Heard later;
    // A limit of 10 instead of 1000 gives another key, so this request cannot be answered from the
    // first one's result and has to be sent, taking the count from 1 to 2.
    Queue(MakeRequest("GET", "games-settings", Hashtable{{"limit", 10}}), later);
    ASSERT_TRUE(RunUntil([&] { return later.Any(); }));
    EXPECT_THAT(later.events, ElementsAre("finished"));
    EXPECT_EQ(CallCount("GET", "games-settings"), 2u);
}

TEST_F(QueueTest, WithoutAPlayerIdOnlyForcedRequestsGoOutButCachedAnswersStillArrive) {
    // There is no SignIn here, so the server has no player id and the gate stays closed for the
    // whole test.
    StartServer();
    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(PLAYER_HIT));

    Heard unforced;
    Queue(MakeRequest("GET", "games-settings", Hashtable{{"n", 1}}), unforced);
    // Silence can only be shown by letting a fixed time pass; there is no condition to wait for.
    RunFor(2.0);
    EXPECT_FALSE(unforced.Any());
    EXPECT_EQ(CallCount("GET", "games-settings"), 0u);

    Heard forced;
    // The differing "n" keeps this request from joining the unforced one, which is still waiting
    // in the queue under its own key.
    auto request = MakeRequest("GET", "games-settings", Hashtable{{"n", 2}});
    request->forceDoRequest = true;
    Queue(request, forced);
    ASSERT_TRUE(RunUntil([&] { return forced.Any(); }));
    EXPECT_THAT(forced.events, ElementsAre("finished"));
    EXPECT_FALSE(forced.answers[0]->GetCreationKey()) << "this answer carries no credentials";

    // Its answer is cached under its key; an unforced twin is answered from there, fresh or stale.
    const struct {
        std::int64_t cacheTimeout;
        const char* heard;
    } cases[] = {{60'000, "finished"}, {0, "cache"}};
    // With a timeout of 60,000 the young answer counts as fresh and is heard as "finished". With 0
    // it is already stale and is heard as "cache", and the refresh that would normally follow is
    // held back by the missing player id. Both are heard inside the Queue call, before a frame
    // runs, and the send count stays at the forced request's 1.
    for (const auto& c : cases) {
        Heard twin;
        Queue(MakeRequest("GET", "games-settings", Hashtable{{"n", 2}}), twin, c.cacheTimeout);
        EXPECT_THAT(twin.events, ElementsAre(c.heard));
        RunFor(1.0);
        EXPECT_THAT(twin.events, ElementsAre(c.heard)) << "and nothing is sent";
    }
    EXPECT_EQ(CallCount("GET", "games-settings"), 1u);
}

TEST_F(QueueTest, ANewPlayersCredentialsAreStoredAndSignEveryLaterRequest) {
    StartServer();
    Heard created;
    Requests::PlayersRequest::CreateUser(
        *m_server, "en", [&](const Hashtable& error) { created.errors.push_back(error); },
        [&](const std::shared_ptr<ResponseObjectHandler>& answer) { created.answers.push_back(answer); },
        nullptr, std::nullopt);
    // Waits for either outcome, so a failed creation ends the wait at once and is reported by the
    // next line instead of by a timeout.
    ASSERT_TRUE(RunUntil([&] { return !created.answers.empty() || !created.errors.empty(); }));
    ASSERT_EQ(created.answers.size(), 1u);

    const Server::AuthDetails& auth = m_server->GetAuthPlayer();
    const std::optional<TestBackendPlayer> player = m_backend->FindPlayer(auth.authPlayerId);
    ASSERT_TRUE(player);
    EXPECT_EQ(auth.authCreationKey, player->creationKey);
    // The key must be in the secret store and absent from the plain preferences; checking only the
    // first would miss a second, readable copy.
    EXPECT_EQ(eng::SecretStore().Get("authCreationKey"), player->creationKey);
    EXPECT_FALSE(eng::Preferences::Store().Has("authCreationKey"));
    const eng::test::TestBackendCall create = m_backend->Calls("POST", "users").back();
    EXPECT_FALSE(create.requestDataHash) << "nothing to sign with yet";
    EXPECT_EQ(create.Payload("locale"), "en");

    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(PLAYER_HIT));
    Heard settings;
    Queue(MakeRequest("GET", "games-settings"), settings);
    ASSERT_TRUE(RunUntil([&] { return settings.Any(); }));
    EXPECT_THAT(settings.events, ElementsAre("finished"));
    // The backend checks the signature itself, so this passes only if the key taken from the
    // creation answer is the one used for signing.
    EXPECT_TRUE(m_backend->Calls("GET", "games-settings").back().signatureValid);
}

TEST_F(QueueTest, ACachedAnswerIsFreshBelowTheTimeoutAndStaleFromIt) {
    constexpr std::int64_t TIMEOUT = 10'000;
    StartServer();
    SignIn();
    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(PLAYER_HIT));
    Heard first;
    Queue(MakeRequest("GET", "games-settings"), first, TIMEOUT);
    ASSERT_TRUE(RunUntil([&] { return first.Any(); }));
    // Ages are counted from the answer's own creation time, not from when the request was queued,
    // so the clock can be put exactly on either side of the limit.
    const std::int64_t created = first.answers.at(0)->GetCreationTime();

    const struct {
        std::int64_t age;
        std::vector<std::string> heardAtOnce;
        std::size_t sends;
    } cases[] = {{TIMEOUT - 1, {"finished"}, 1}, {TIMEOUT, {"cache"}, 2}};
    for (const auto& c : cases) {
        eng::Time::SetEpochMs(created + c.age);
        Heard again;
        Queue(MakeRequest("GET", "games-settings"), again, TIMEOUT);
        // Compared before a frame runs, so only what the cache delivered inside the Queue call is
        // seen; the refresh can be heard later.
        EXPECT_EQ(again.events, c.heardAtOnce) << c.age;
        RunFor(1.5);
        EXPECT_EQ(CallCount("GET", "games-settings"), c.sends) << c.age;
    }
}

TEST_F(QueueTest, OnlyATrueFreezeFlagFreezesAndThenCachedAnswersOfAnyAgeAnswer) {
    const struct {
        // Pasted unquoted into the JSON below, so these are a real true, false and null rather
        // than text.
        const char* flag;
        bool frozen;
    } cases[] = {{"true", true}, {"false", false}, {"null", false}};
    StartServer();
    SignIn();
    int round = 0;
    for (const auto& c : cases) {
        // The freeze outlasts the answer that set it, so each round has to start unfrozen or the
        // first case would decide the others.
        m_server->GetAuthPlayer().freezeRequests = false;
        // An endpoint for each round gives it an empty cache and a call count that starts at zero.
        const std::string endpoint = "probe-" + std::to_string(round++);
        m_backend->Script(
            "GET", endpoint,
            TestBackendReply::Resources(std::string(R"({"hits": {}, "order": [], "extra_data": )") +
                                        R"({"freeze_requests": )" + c.flag + "}}"));
        Heard probe;
        auto ignoring = MakeRequest("GET", endpoint);
        ignoring->ignoreFrozenRequestsFlag = true;
        Queue(ignoring, probe);
        ASSERT_TRUE(RunUntil([&] { return probe.Any(); })) << c.flag;
        EXPECT_EQ(m_server->GetRequestsFrozen(), c.frozen) << c.flag;

        // The same request, not ignoring the freeze, with its cached answer already stale.
        Heard twin;
        // A timeout of 0 makes the probe's answer stale at once. Frozen, it is still delivered as
        // the final "finished" with nothing sent; unfrozen, it comes as "cache" and the refreshed
        // answer follows as "finished".
        Queue(MakeRequest("GET", endpoint), twin, 0);
        RunFor(1.5);
        if (c.frozen) {
            EXPECT_THAT(twin.events, ElementsAre("finished")) << c.flag;
        } else {
            EXPECT_THAT(twin.events, ElementsAre("cache", "finished")) << c.flag;
        }

        Heard other;
        // Different arguments mean there is no cached answer to fall back on, so under a freeze
        // this caller hears nothing.
        Queue(MakeRequest("GET", endpoint, Hashtable{{"other", 1}}), other);
        RunFor(1.5);
        EXPECT_EQ(other.Any(), !c.frozen) << c.flag;
        // Unfrozen, the three calls are the probe, the twin's refresh and this last request.
        // Frozen, only the probe went out.
        EXPECT_EQ(CallCount("GET", endpoint), c.frozen ? 1u : 3u) << c.flag;
    }
}

TEST_F(QueueTest, TheBackendClockSetsTheOffsetSentWithLaterRequests) {
    StartServer();
    SignIn();
    // Fixed before the request is sent, while the local clock moves on until the answer is read.
    // If 100 ms pass, the offset is 59,900, so it may fall short of 60,000 but not exceed it.
    const std::int64_t ahead = eng::Time::EpochMs() + 60'000;
    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(PLAYER_HIT).Time(ahead));
    Heard heard;
    Queue(MakeRequest("GET", "games-settings"), heard);
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }));
    const std::int64_t offset = m_server->GetUTCOffset();
    EXPECT_GT(offset, 55'000);
    EXPECT_LE(offset, 60'000);
    EXPECT_EQ(m_server->GetServerAdjustedEpochTimeMills(), eng::Time::EpochMs() + offset);

    Heard next;
    Queue(MakeRequest("GET", "games-settings", Hashtable{{"n", 2}}), next);
    ASSERT_TRUE(RunUntil([&] { return next.Any(); }));
    // The offset travels as decimal text, hence the conversion before comparing.
    EXPECT_EQ(m_backend->Calls("GET", "games-settings").back().Payload("utc_offset"), std::to_string(offset));
}

TEST_F(QueueTest, AnUnsentRequestMarkedToSurviveIsSentAfterARestart) {
    StartServer();
    // The connection has to be gone before the request is queued, or it could be sent in the first
    // frames and leave nothing to restore.
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    auto post = std::make_shared<Request>();
    post->method = "POST";
    post->urlOverride = m_backend->BaseUrl() + "collector";
    // Raw text instead of an argument table; it has to reach the backend unchanged, as the body
    // check after the restart shows.
    post->requestData.argsString = R"([{"event": "boot"}])";
    post->retryRequestFromDisk = true;
    // Nobody signs in during this test, so without the force flag the missing player id would also
    // hold the request back, even after the restart.
    post->forceDoRequest = true;
    Heard before;
    Queue(post, before);
    RunFor(1.5);
    EXPECT_FALSE(m_server->HasInternet());
    EXPECT_EQ(CallCount("POST", "collector"), 0u);
    // The pause comes while the server and its queue still exist. Dropping the server then ends
    // the first run, so what the next one sends can only have come from storage.
    m_server->DoOnApplicationPause(true);
    m_server.reset();

    // Scripted before the new server starts, because the restored request may go out in its first
    // frames.
    m_backend->Script("POST", "collector", TestBackendReply::Status(201));
    eng::Device::Edit(
        [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
    StartServer();
    ASSERT_TRUE(RunUntil([&] { return CallCount("POST", "collector") == 1; }));
    const eng::test::TestBackendCall call = m_backend->Calls("POST", "collector").back();
    EXPECT_EQ(call.http.body, R"([{"event": "boot"}])");
    EXPECT_TRUE(call.payload.empty()) << "a raw-URL request carries no payload";
    // Keeps running after the first send to show that the restored request is not sent a second
    // time.
    RunFor(1.0);
    EXPECT_EQ(CallCount("POST", "collector"), 1u);
}

} // namespace
} // namespace ZVServer::test
