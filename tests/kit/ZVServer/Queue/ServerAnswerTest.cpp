// How answers end a request: the error tables, raw-URL statuses, the special statuses, environment
// fallback, retries with back-off, lost connections and their recovery, TLS failure, the response time-out,
// and what reaches the log.
#include "tests/kit/ZVServer/Queue/QueueTestSupport.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "tests/kit/ZVServer/Objects/TestRecords.hpp"
#include "tests/support/TestCertificates.hpp"

#include <gmock/gmock.h>

#include <iterator>
#include <optional>
#include <stdexcept>

namespace ZVServer::test {
namespace {

using Server::ServerEnviromentID;
using Server::ServerEnvironment;
using ::testing::ElementsAre;

// The smallest answer these tests count as a success: it has resources, though with nothing in
// them. An answer without resources ends as an error, as the "no resources" case shows.
constexpr const char* EMPTY_HITS = R"({"hits": {}, "order": []})";

// Adds a view into the queue itself, because a paused or retried request changes state there
// without any callback being called.
class AnswerTest : public QueueTest {
protected:
    // The queue item of a queued key, or null once the queue forgot it.
    const Server::QueueItem* Item(const std::string& key) const {
        // Find gives a pointer to the queue's own shared pointer. The raw pointer handed out is
        // borrowed and keeps nothing alive, so the tests look the item up again after running
        // frames.
        const std::shared_ptr<Server::QueueItem>* item = m_server->GetRequestQueue().Find(key);
        return item ? item->get() : nullptr;
    }
    // True once a reply has moved the item out of its first two states, which includes waiting for
    // another send. A forgotten item counts as not answered, so this suits requests that stay in
    // the queue after their first reply.
    bool Answered(const std::string& key) const {
        const Server::QueueItem* item = Item(key);
        return item && item->status != QueueStatus::NEW_REQUEST && item->status != QueueStatus::IN_PROGRESS;
    }
};

// The code comes from the body where one can be read, and otherwise from the HTTP status. Garbage
// sent with 200 is therefore an error with code 200 and status "OK", so a code of 200 in an error
// table does not mean success. A status without a code gives -1.
TEST_F(AnswerTest, FailedAnswersReachTheCallersAsErrorTables) {
    const struct {
        const char* name;
        TestBackendReply reply;
        int code;
        std::optional<Value> status;
        const char* resources;
    } cases[] = {
        {"garbage body", TestBackendReply::Raw("<html>oops</html>"), 200, Value("OK"), nullptr},
        {"truncated body", TestBackendReply::Raw(R"({"response": "{\"status\": {\"co)"), 200, Value("OK"),
         nullptr},
        {"server error", TestBackendReply::Status(500), 500, std::nullopt, nullptr},
        {"backend message", TestBackendReply::Raw(R"({"status": 409, "message": "name taken"})"), 409,
         Value("name taken"), nullptr},
        {"no resources", TestBackendReply::Raw(R"({"response": "{\"status\": {\"code\": 200}}"})"), 200,
         Value("OK"), nullptr},
        {"status without code",
         TestBackendReply::Raw(
             R"({"response": "{\"status\": {\"message\": \"odd\"}, \"resources\": {\"x\": 1}}"})"),
         -1, Value("odd"), R"({"x": 1})"},
        {"error code", TestBackendReply::Resources(R"({"x": 2})", 404).Message("gone"), 404, Value("gone"),
         R"({"x": 2})"},
        {"code 0", TestBackendReply::Resources("{}", 0).Message("nothing"), 0, Value("nothing"), "{}"},
    };
    StartServer();
    SignIn();
    int round = 0;
    for (const auto& c : cases) {
        // Each case gets an endpoint of its own, so its scripted reply and its call count stay
        // apart from those of the other cases.
        const std::string endpoint = "errors-" + std::to_string(round++);
        m_backend->Script("GET", endpoint, c.reply);
        Heard heard;
        Queue(MakeRequest("GET", endpoint), heard);
        ASSERT_TRUE(RunUntil([&] { return heard.Any(); })) << c.name;
        ASSERT_THAT(heard.events, ElementsAre("error")) << c.name;
        const Hashtable& error = heard.errors[0];
        // The odd default tells a missing code from a real 0, which the last case expects.
        EXPECT_EQ(error.GetInt("code", 12345), c.code) << c.name;
        // An unset status or resources in the table means that the field is not checked, not that
        // it must be absent.
        if (c.status) {
            ASSERT_TRUE(error.Find("status")) << c.name;
            EXPECT_EQ(*error.Find("status"), *c.status) << c.name;
        }
        if (c.resources) {
            ASSERT_TRUE(error.GetHashtable("resources")) << c.name;
            // Resources sent along with a failure still reach the caller. They are compared as
            // parsed tables, so spacing in the text does not matter.
            EXPECT_EQ(*error.GetHashtable("resources"), Table(c.resources)) << c.name;
        }
        EXPECT_EQ(CallCount("GET", endpoint), 1u) << c.name << ": errors are not retried";
    }
}

// A request with its own URL is judged by the HTTP status alone: 201 and 205 finish without any
// resources, which would be an error for a normal request. Callbacks for such requests must accept
// a null answer.
TEST_F(AnswerTest, RawUrlRequestsFinishWithNullOrHearTheHttpStatus) {
    const struct {
        int status;
        const char* heard;
    } cases[] = {{201, "finished"}, {205, "finished"}, {500, "error"}};
    StartServer();
    for (const auto& c : cases) {
        const std::string path = "collector-" + std::to_string(c.status);
        m_backend->Script("POST", path, TestBackendReply::Status(c.status));
        auto post = std::make_shared<Request>();
        post->method = "POST";
        // The base URL already ends in a slash, so the path is appended directly. The endpoint
        // stays empty.
        post->urlOverride = m_backend->BaseUrl() + path;
        // No player is signed in here, so the request is forced, as in the other tests that send
        // without one.
        post->forceDoRequest = true;
        Heard heard;
        Queue(post, heard);
        ASSERT_TRUE(RunUntil([&] { return heard.Any(); })) << c.status;
        EXPECT_THAT(heard.events, ElementsAre(c.heard)) << c.status;
        if (heard.answers.size() == 1) {
            EXPECT_EQ(heard.answers[0], nullptr);
        }
        if (heard.errors.size() == 1) {
            // The whole table is compared, so an added "status" entry would fail here.
            EXPECT_EQ(heard.errors[0], (Hashtable{{"code", c.status}})) << "only the status";
        }
        // Empty arguments are posted as the JSON text null, although the queue key for empty
        // arguments is made from {}.
        EXPECT_EQ(m_backend->Calls("POST", path).back().http.body, "null");
    }
}

// In the table, paused is the queue's state right after the special reply, error is the code heard
// at that moment, resume is what lifts the pause, and finishes tells whether the same request is
// later answered. A 421 depends on the player: with one it pauses the queue, without one it
// changes the environment.
TEST_F(AnswerTest, SpecialStatusesPauseSwitchOrStopTheQueue) {
    enum class Resume { None, AfterThirtySeconds, UnPause };
    const struct {
        const char* name;
        int status;
        bool player;
        bool paused;
        std::optional<int> error;
        Resume resume;
        bool finishes;
        ServerEnviromentID environment;
    } cases[] = {
        {"processing", 202, true, true, std::nullopt, Resume::AfterThirtySeconds, true,
         ServerEnviromentID::LIVE},
        {"maintenance", 503, true, true, std::nullopt, Resume::UnPause, true, ServerEnviromentID::LIVE},
        {"soft maintenance", 428, true, true, std::nullopt, Resume::UnPause, true, ServerEnviromentID::LIVE},
        {"locked", 423, true, true, 423, Resume::None, false, ServerEnviromentID::LIVE},
        {"update required", 426, true, true, 426, Resume::None, false, ServerEnviromentID::LIVE},
        {"redirect with a player", 421, true, true, std::nullopt, Resume::AfterThirtySeconds, true,
         ServerEnviromentID::LIVE},
        {"redirect before the player", 421, false, false, std::nullopt, Resume::None, true,
         ServerEnviromentID::UAT},
    };
    int round = 0;
    for (const auto& c : cases) {
        // The environment is kept in the preferences, which outlive a Server, so every round has
        // to put LIVE back before it starts one.
        ServerEnvironment::Store(ServerEnviromentID::LIVE);
        m_delegate.popupAsks = 0;
        StartServer();
        const std::string id = std::to_string(round++);
        if (c.player) SignIn("special-player-" + id);
        const std::string endpoint = "special-" + id;
        // The first send gets the special status and the second a good answer, so a request that
        // is resumed can finish.
        m_backend->Script("GET", endpoint,
                          {TestBackendReply::Status(c.status), TestBackendReply::Resources(EMPTY_HITS)});
        // The test environment's base URL is the same host with test/ added. After the switch from
        // LIVE to UAT the second send arrives under this path.
        m_backend->Script("GET", "test/" + endpoint, TestBackendReply::Resources(EMPTY_HITS));
        auto request = MakeRequest("GET", endpoint);
        request->forceDoRequest = true;
        Heard heard;
        const std::string key = Queue(request, heard);
        // Waiting for a callback would not work here, since most of these statuses leave the
        // callers without any word until the queue runs again.
        ASSERT_TRUE(RunUntil([&] { return Answered(key); })) << c.name;

        EXPECT_EQ(m_server->IsQueuePaused(), c.paused) << c.name;
        EXPECT_EQ(m_server->GetCurrentEnvironment(), c.environment) << c.name;
        // The switch must also be saved, not just held by the running Server.
        EXPECT_EQ(eng::Preferences::Store().GetInt("currentServerEnviroment"),
                  static_cast<int>(c.environment))
            << c.name;
        EXPECT_EQ(m_delegate.popupAsks, c.status == 426 ? 1 : 0) << c.name;
        if (c.error) {
            EXPECT_THAT(heard.events, ElementsAre("error")) << c.name;
            EXPECT_EQ(heard.ErrorCode(), *c.error) << c.name;
        }
        if (c.resume == Resume::AfterThirtySeconds) {
            // The clock jumps to just short of thirty seconds and then past it: 29 + 1.5 = 30.5.
            // The single frame after each jump gives the pause routine its chance to notice.
            Stall(29.0);
            EXPECT_TRUE(m_server->IsQueuePaused()) << c.name;
            Stall(1.5);
        } else if (c.resume == Resume::UnPause) {
            // Maintenance has no timer that would end it within these two seconds, and the request
            // has to wait for the explicit call.
            RunFor(2.0);
            EXPECT_FALSE(heard.Any()) << c.name << ": stays paused";
            m_server->UnPauseQueue();
        }
        if (c.finishes) {
            ASSERT_TRUE(RunUntil([&] { return heard.Any(); })) << c.name;
            // Exactly one event means that the special status itself was never passed on as an
            // error.
            EXPECT_THAT(heard.events, ElementsAre("finished")) << c.name;
        } else {
            // The error was heard before, so what remains to show is that nothing follows it: no
            // second event and no second send.
            RunFor(2.0);
            EXPECT_EQ(heard.events.size(), 1u) << c.name;
            EXPECT_EQ(CallCount("GET", endpoint), 1u) << c.name << ": not sent again";
        }
        // The callbacks hold references to this round's recorder, so the Server has to go before
        // the recorder leaves scope. It also keeps the old Server from overlapping the next one,
        // which StartServer builds before it replaces the old pointer.
        m_server.reset();
    }
}

// LIVE answers 421 and the environment becomes UAT, UAT answers 421 and it becomes STAGING, and
// the third 421 finds no lower step. That makes three sends, one under the plain path and two
// under test/.
TEST_F(AnswerTest, RedirectsBeforeThePlayerWalkDownToStagingThenRunOutOfRetries) {
    StartServer();
    m_backend->Script("GET", "walk", TestBackendReply::Status(421));
    m_backend->Script("GET", "test/walk", TestBackendReply::Status(421));
    auto request = MakeRequest("GET", "walk");
    request->forceDoRequest = true;
    Heard heard;
    Queue(request, heard);
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }, 60.0));

    EXPECT_EQ(m_server->GetCurrentEnvironment(), ServerEnviromentID::STAGING);
    EXPECT_EQ(m_server->GetBaseURI(), ServerEnvironment::GetBaseURL(ServerEnviromentID::UAT));
    EXPECT_EQ(CallCount("GET", "walk"), 1u);
    EXPECT_EQ(CallCount("GET", "test/walk"), 2u) << "UAT, then STAGING on the same host";
    // Negative codes are made on the client's side and do not come from a reply. Redirects use up
    // a limited number of retries, unlike lost connections, which the next test sees sent seven
    // times without this error.
    EXPECT_EQ(heard.errors.at(0), (Hashtable{{"code", -101}, {"status", "Max retries exceeded"}}));
}

// A phone without network for a while: the request waits it out with a doubling back-off capped at 30 s,
// never hears an error, and is answered once the backend answers.
TEST_F(AnswerTest, ALostConnectionKeepsBeingRetriedWithACappedBackOff) {
    StartServer();
    SignIn();
    std::vector<TestBackendReply> replies(6, TestBackendReply::NoAnswer());
    replies.push_back(TestBackendReply::Resources(EMPTY_HITS));
    m_backend->Script("GET", "flaky", replies);
    Heard heard;
    const std::string key = Queue(MakeRequest("GET", "flaky"), heard);
    // When each transfer went out, on the virtual clock.
    std::vector<double> sends;
    // A send is noticed at most one step late, so the step also sets the precision of the measured
    // gaps.
    constexpr double STEP = 0.05;
    // The six back-offs add up to 1 + 2 + 4 + 8 + 16 + 30 = 61 seconds, and up to 1.5 seconds of
    // slack on each brings that to 70, well below the limit of 120.
    for (double ran = 0.0; !heard.Any() && ran < 120.0; ran += STEP) {
        m_engine->RunFrame(STEP);
        const Server::QueueItem* item = Item(key);
        // The send time tells one send from the next: zero means not sent yet, and an unchanged
        // value means that this send is already recorded.
        if (!item || item->sentAt == 0.0 || (!sends.empty() && item->sentAt == sends.back())) continue;
        sends.push_back(item->sentAt);
        // The transfer ends with a loopback round-trip: wait for it without moving the clock, so a
        // loaded machine's latency does not count as back-off.
        ASSERT_TRUE(SettleWithoutTime([&] {
            const Server::QueueItem* sent = Item(key);
            return heard.Any() || !sent || sent->status != QueueStatus::IN_PROGRESS;
        })) << "send "
            << sends.size() << " never ended";
    }

    EXPECT_THAT(heard.events, ElementsAre("finished"));
    // Seven sends give the six gaps compared below.
    ASSERT_EQ(sends.size(), 7u) << "six sends without an answer, then the answered one";
    EXPECT_EQ(CallCount("GET", "flaky"), 7u);
    // A gap is the back-off plus the wait for the next queue check.
    const double expected[] = {1, 2, 4, 8, 16, Server::Server::RETRY_BACKOFF_MAX_SECONDS};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // For the 4 second back-off this accepts gaps from 3.95 up to, but not including, 5.5
        // seconds.
        EXPECT_GE(sends[i + 1] - sends[i], expected[i] - STEP) << "gap " << i;
        EXPECT_LT(sends[i + 1] - sends[i], expected[i] + 1.5) << "gap " << i;
    }
    RunFor(1.0);
    EXPECT_EQ(heard.events.size(), 1u) << "answered once";
}

// The backend goes away and comes back on the same address: what was queued meanwhile gets through.
TEST_F(AnswerTest, ABackendBackFromAnOutageAnswersWhatWaited) {
    StartServer();
    SignIn();
    // The reply is scripted before the backend stops and is still there after the restart.
    m_backend->Script("GET", "outage", TestBackendReply::Resources(EMPTY_HITS));
    m_backend->Stop();
    Heard heard;
    Queue(MakeRequest("GET", "outage"), heard);
    // With back-offs of 1, 2 and 4 seconds, about four sends fail in this time.
    RunFor(8.0);
    EXPECT_FALSE(heard.Any()) << "no error while the backend is away";

    ASSERT_TRUE(m_backend->Restart());
    // The next send is due after a back-off of about 8 seconds, and the limit of 40 leaves room
    // even for the longest one of 30.
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }, 40.0));
    EXPECT_THAT(heard.events, ElementsAre("finished"));
    RunFor(1.0);
    EXPECT_EQ(heard.events.size(), 1u);
}

// A send in a long back-off goes at once when the backend is seen again: the device's connection comes
// back, the app resumes, or another request is answered.
TEST_F(AnswerTest, TheNetworkReturningCutsTheBackOffShort) {
    enum class Trigger { ConnectionBack, Resume, AnotherAnswer };
    const struct {
        const char* name;
        Trigger trigger;
    } cases[] = {{"connection back", Trigger::ConnectionBack},
                 {"resume", Trigger::Resume},
                 {"another answer", Trigger::AnotherAnswer}};
    int round = 0;
    for (const auto& c : cases) {
        StartServer();
        SignIn("back-" + std::to_string(round));
        ZVCore::NetworkSettingsManager network;
        network.Initialise(nullptr);
        const std::string endpoint = "backoff-" + std::to_string(round++);
        // Four failures bring the back-off to 8 seconds, long enough to tell an early send from
        // one that was due anyway.
        m_backend->Script("GET", endpoint,
                          {TestBackendReply::NoAnswer(), TestBackendReply::NoAnswer(),
                           TestBackendReply::NoAnswer(), TestBackendReply::NoAnswer(),
                           TestBackendReply::Resources(EMPTY_HITS)});
        m_backend->Script("GET", "other", TestBackendReply::Resources(EMPTY_HITS));
        Heard heard;
        const std::string key = Queue(MakeRequest("GET", endpoint), heard);
        // Both conditions are needed: the failure count shows how long the back-off is, and REPEAT
        // shows that the item is waiting and not in the middle of a send.
        ASSERT_TRUE(RunUntil([&] {
            const Server::QueueItem* item = Item(key);
            return item && item->status == QueueStatus::REPEAT && item->transportFailures == 4;
        })) << c.name;
        RunFor(0.5);
        ASSERT_FALSE(heard.Any()) << c.name << ": eight seconds to wait now";
        // The item must still be in the queue, as nothing has been heard for it yet. A later send
        // will show as a different time.
        const double lastSent = Item(key)->sentAt;

        Heard other;
        switch (c.trigger) {
        case Trigger::ConnectionBack:
            // The fixture already starts on the local network, so setting that again would change
            // nothing. The connection has to be lost first, with a second of frames for the loss
            // to be seen.
            eng::Device::Edit(
                [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
            RunFor(1.0);
            eng::Device::Edit(
                [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
            break;
        case Trigger::Resume:
            // The argument false stands for coming back from a pause.
            m_server->DoOnApplicationPause(false);
            break;
        case Trigger::AnotherAnswer: {
            // The other request has its own endpoint and so its own key. It must be a separate
            // queue item, as joining the waiting one would not produce an answer.
            const std::string otherKey = Queue(MakeRequest("GET", "other", {{"round", round}}), other);
            ASSERT_TRUE(RunUntil(
                [&] {
                    const Server::QueueItem* item = Item(otherKey);
                    return other.Any() || (item && item->sentAt > 0.0);
                },
                1.0))
                << c.name;
            // The clock stands still while this answer travels, so a slow exchange cannot use up
            // the back-off being tested.
            ASSERT_TRUE(SettleWithoutTime([&] { return other.Any(); })) << c.name;
            break;
        }
        }
        // The send goes within a moment of the clock; its answer is a loopback exchange, waited for
        // without moving it.
        ASSERT_TRUE(RunUntil(
            [&] {
                // An answered or forgotten item also counts, because the send and its answer may
                // both fall between two checks. At most 0.5 + 1 + 2.5 = 4 of the 8 seconds pass
                // before this wait gives up, so the back-off cannot have run out by itself.
                const Server::QueueItem* item = Item(key);
                return heard.Any() || !item || item->sentAt != lastSent;
            },
            2.5))
            << c.name;
        ASSERT_TRUE(SettleWithoutTime([&] { return heard.Any(); })) << c.name;
        EXPECT_THAT(heard.events, ElementsAre("finished")) << c.name;
        // The callbacks refer to both recorders of this round, so the Server goes first.
        m_server.reset();
    }
}

// A certificate the client does not trust fails like a lost connection: retried, never past the
// handshake, and answered once the trust is mended.
TEST_F(AnswerTest, AnUntrustedCertificateIsRetriedAndNeverGetsPastTheHandshake) {
    // A second set of certificates, unrelated to the backend's own. Only the client's trust is
    // changed, and the backend keeps presenting the same certificate.
    const std::optional<eng::test::TestCertificates> stranger = eng::test::TestCertificates::Create();
    ASSERT_TRUE(stranger);
    HTTP::WebClient::Current()->SetCaFile(stranger->CaFile().string());
    StartServer();
    SignIn();
    m_backend->Script("GET", "games-settings", TestBackendReply::Resources(EMPTY_HITS));
    Heard heard;
    Queue(MakeRequest("GET", "games-settings"), heard);
    RunFor(10.0);
    EXPECT_FALSE(heard.Any());
    // The star counts calls of any method.
    EXPECT_EQ(CallCount("*", "games-settings"), 0u) << "no request got past the handshake";

    // No new request is queued: the one already waiting has to pick up the new trust on a later
    // send.
    HTTP::WebClient::Current()->SetCaFile(m_backend->CaFile());
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }, 40.0));
    EXPECT_THAT(heard.events, ElementsAre("finished"));
}

// The first send hangs and the second reply is ready for the request made after the time-out. The
// time limit belongs to the request: 2 seconds here, while the helper's default is -1.
TEST_F(AnswerTest, AHangingAnswerEndsInTheTimeoutErrorOnceAndTheKeyIsFreeAgain) {
    StartServer();
    SignIn();
    m_backend->Script("GET", "slow", {TestBackendReply::Hang(), TestBackendReply::Resources(EMPTY_HITS)});
    Heard heard;
    const double start = eng::Time::RealtimeSinceStartup();
    Queue(MakeRequest("GET", "slow"), heard, 0, 2.0f);
    ASSERT_TRUE(RunUntil([&] { return heard.Any(); }));
    EXPECT_GE(eng::Time::RealtimeSinceStartup() - start, 2.0);
    // The time-out has its own code, -100, apart from the -101 for used-up retries.
    EXPECT_EQ(heard.errors.at(0), (Hashtable{{"code", -100}, {"status", "Max specified timeout reached"}}));
    // Running past the time-out shows that the callers do not hear of it a second time.
    RunFor(1.5);
    EXPECT_EQ(heard.events.size(), 1u);

    Heard again;
    // The method, endpoint and arguments are the same, so the key is too. If the timed-out item
    // still held it, this request could not get a fresh send and an answer of its own.
    Queue(MakeRequest("GET", "slow"), again);
    ASSERT_TRUE(RunUntil([&] { return again.Any(); }));
    EXPECT_THAT(again.events, ElementsAre("finished"));
}

TEST_F(AnswerTest, NoCredentialReachesTheLog) {
    // The capture starts before the Server does, so that messages from its start and from the
    // sign-in are searched too.
    eng::LogCapture logs;
    StartServer();
    const TestBackendPlayer player = SignIn();
    m_server->GetAuthPlayer().circletAccessToken = "social-token-secret";
    // Saving the player handles the same credentials, so its messages must be free of them as
    // well.
    m_server->GetAuthPlayer().Save();
    m_backend->Script("GET", "noisy",
                      {TestBackendReply::Raw("garbage"), TestBackendReply::NoAnswer(),
                       TestBackendReply::Status(500), TestBackendReply::Resources(EMPTY_HITS)});
    int answered = 0;
    // The differing argument gives each request its own key. With equal arguments the four would
    // share one.
    for (int i = 0; i < 4; ++i) {
        m_server->QueueRequest(
            MakeRequest("GET", "noisy", Hashtable{{"n", i}}), "",
            [&](const Hashtable&) {
                ++answered;
                // The callbacks throw on purpose, which makes the Server log a failure while it is
                // handling a request. The count goes up before the throw, so reaching four also
                // shows that one failing callback does not stop the other requests.
                throw std::runtime_error("error callback failed");
            },
            [&](const std::shared_ptr<ResponseObjectHandler>&) {
                ++answered;
                throw std::runtime_error("finished callback failed");
            },
            nullptr, 0, -1.0f);
    }
    ASSERT_TRUE(RunUntil([&] { return answered == 4; }, 30.0));

    std::vector<std::string> secrets = {player.creationKey, "social-token-secret"};
    // The hashes of the request data exist only once calls have been made, so they are collected
    // from the backend after the run.
    for (const eng::test::TestBackendCall& call : m_backend->Calls())
        if (call.requestDataHash) secrets.push_back(*call.requestDataHash);
    // With an empty log the search below would pass without having checked anything.
    ASSERT_FALSE(logs.Entries().empty());
    for (const eng::LogEntry& entry : logs.Entries())
        for (const std::string& secret : secrets)
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
    // The text of the exception does reach the log, so failures stay visible although the
    // credentials are kept out.
    EXPECT_TRUE(logs.Contains("error callback failed"));
}

} // namespace
} // namespace ZVServer::test
