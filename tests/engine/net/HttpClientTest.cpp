/*
 * Exercises HttpClient against two local servers, one plain and one TLS. Send hands back a shared
 * request at once, and the test then calls Poll in a loop until the request is done or its
 * callback has run. The servers record what reached them, so both ends can be compared. A
 * parameterized fixture repeats the core cases over plain HTTP, TLS, and TLS by name; the
 * remaining tests cover trust, refused connections, unsendable specs, callbacks, aborts, timeouts
 * and destruction.
 */
#include "engine/net/HttpClient.hpp"

#include "tests/support/TestCertificates.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace eng::net {
namespace {

using namespace std::chrono_literals;
using eng::test::TestCertificates;
using eng::test::TestHttpReply;
using eng::test::TestHttpSeen;
using eng::test::TestHttpServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// Only a cap for a broken test; passing tests finish in milliseconds.
constexpr auto WAIT_CAP = 5s;

HttpRequestSpec Get(std::string url) {
    return HttpRequestSpec::Make("GET", std::move(url));
}

// Certificates are made once per suite, while the servers and the client are new for each test, so
// Received() starts out empty.
class HttpClientTest : public ::testing::Test {
protected:
    // Runs for this suite and again for the derived HttpClientTargetTest, which shares the same
    // static pointer. If creation fails the pointer stays null, and the assertion in SetUp reports
    // it.
    static void SetUpTestSuite() {
        std::optional<TestCertificates> made = TestCertificates::Create();
        if (made) s_certs = std::make_unique<TestCertificates>(std::move(*made));
    }
    static void TearDownTestSuite() { s_certs.reset(); }

    void SetUp() override {
        ASSERT_NE(s_certs, nullptr);
        m_plain = TestHttpServer::StartPlain();
        m_tls = TestHttpServer::StartTls(*s_certs);
        ASSERT_NE(m_plain, nullptr);
        ASSERT_NE(m_tls, nullptr);
        // Paths shared by the tests: /hang keeps a request in flight for as long as a test needs,
        // /text gives an ordinary answer.
        for (TestHttpServer* server : {m_plain.get(), m_tls.get()}) {
            server->Reply("*", "/hang", TestHttpReply::Hang());
            server->Reply("GET", "/text", TestHttpReply::Text("hello"));
        }
    }

    // Polls the way the frame loop does until the predicate holds.
    template <typename Pred> bool PollUntil(Pred&& done) {
        const auto limit = Clock::now() + WAIT_CAP;
        // The predicate is tested before the first Poll, so one that already holds returns without
        // polling. It runs once per round, which lets tests collect samples inside it.
        while (!done()) {
            if (Clock::now() > limit) return false;
            m_client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool PollUntilDone(const HttpRequest& request) {
        return PollUntil([&] { return request.IsDone(); });
    }
    // Counts what the server has received since it started, not since this call.
    bool WaitUntilServerSaw(const TestHttpServer& server, std::size_t count) {
        return PollUntil([&] { return server.Received().size() >= count; });
    }

    static std::unique_ptr<TestCertificates> s_certs;
    // Servers outlive the client so its connections close before the servers stop.
    std::unique_ptr<TestHttpServer> m_plain;
    std::unique_ptr<TestHttpServer> m_tls;
    // Members are destroyed in reverse order, so the client must stay declared after the servers.
    HttpClient m_client;
};

std::unique_ptr<TestCertificates> HttpClientTest::s_certs;

// One way to reach a server: tls picks which of the two fixture servers answers, and byName is
// handed on to its Url.
struct Target {
    const char* name;
    bool tls;
    bool byName;
};

class HttpClientTargetTest : public HttpClientTest, public ::testing::WithParamInterface<Target> {
protected:
    TestHttpServer& Server() { return GetParam().tls ? *m_tls : *m_plain; }
    std::string Url(std::string_view path) { return Server().Url(path, GetParam().byName); }
    void SetUp() override {
        HttpClientTest::SetUp();
        // Set on the client, so specs in these tests need no caFile of their own. The plain target
        // gets it too, though it has no certificate to check.
        m_client.SetCaFile(s_certs->CaFile().string());
    }
};

TEST_P(HttpClientTargetTest, SendsEachMethodWithItsBodyAndHeaders) {
    // The answer repeats the method and body as the server saw them. Status 201 differs from the
    // usual 200, and the doubled X-Token shows that repeated response headers are kept apart and
    // in order.
    Server().Route("*", "/echo", [](const TestHttpSeen& seen) {
        return TestHttpReply::Text(seen.method + ":" + seen.body, 201)
            .Header("X-Token", "one")
            .Header("X-Token", "two");
    });
    struct Case {
        std::string method;
        std::string body;
    };
    // The binary PUT body is given its length of 3, because it starts with a zero byte and would
    // be empty as a C string.
    const Case cases[] = {{"GET", ""},      {"POST", "{\"a\":1}"}, {"PUT", std::string("\0\x01\xFF", 3)},
                          {"DELETE", ""},   {"PATCH", "p"},        {"POST", ""},
                          {"PUT", "x=1&y"}, {"HEAD", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " with " + std::to_string(c.body.size()) + " bytes");
        // Received() grows over the loop, so the check below looks for exactly one more entry; a
        // request sent twice would fail it.
        const std::size_t before = Server().Received().size();
        HttpRequestSpec spec = HttpRequestSpec::Make(c.method, Url("/echo"), c.body);
        spec.headers.Add("X-Multi", "first");
        spec.headers.Add("X-Multi", "second");
        spec.headers.Add("Content-Type", "application/json");
        const std::shared_ptr<HttpRequest> request = m_client.Send(std::move(spec));
        ASSERT_TRUE(PollUntilDone(*request));

        EXPECT_EQ(request->Result(), HttpResult::Success) << request->ErrorText();
        EXPECT_EQ(request->StatusCode(), 201);
        EXPECT_THAT(request->ErrorText(), IsEmpty());
        EXPECT_THAT(request->ResponseHeaders().FindAll("x-token"), ElementsAre("one", "two"));
        const std::string expected = c.method + ":" + c.body;
        // For the first POST that is "POST:" plus 7 bytes, so 12. For HEAD it is 5, although no
        // body follows.
        EXPECT_EQ(request->ResponseHeaders().Find("content-length"), std::to_string(expected.size()));
        EXPECT_EQ(request->Text(), c.method == "HEAD" ? "" : expected);

        const std::vector<TestHttpSeen> seen = Server().Received();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().method, c.method);
        EXPECT_EQ(seen.back().body, c.body);
        EXPECT_THAT(seen.back().Headers("x-multi"), ElementsAre("first", "second"));
        EXPECT_EQ(seen.back().Header("Content-Type"), "application/json");
    }
}

TEST_P(HttpClientTargetTest, DownloadProgressFollowsTheBody) {
    const std::string body(100000, 'z');
    Server().Reply("GET", "/big", TestHttpReply::Text(body));
    // Announces 100000 bytes but stops after 25000, so progress must rest at 25000 / 100000 =
    // 0.25.
    Server().Reply("GET", "/stall", TestHttpReply::Stall(body, 25000));

    const auto stalled = m_client.Send(Get(Url("/stall")));
    ASSERT_TRUE(PollUntil([&] { return stalled->DownloadedBytes() == 25000; }));
    // One more Poll after the last byte shows that a stalled body does not end the request.
    m_client.Poll();
    EXPECT_FALSE(stalled->IsDone());
    EXPECT_FLOAT_EQ(stalled->DownloadProgress(), 0.25f);
    stalled->Abort();

    const auto full = m_client.Send(Get(Url("/big")));
    std::vector<float> seen;
    ASSERT_TRUE(PollUntil([&] {
        // Samples before each Poll and once more when done, so the sorted check below covers the
        // whole download and fails if progress ever goes back.
        seen.push_back(full->DownloadProgress());
        return full->IsDone();
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(full->DownloadProgress(), 1.0f);
    EXPECT_EQ(full->DownloadedBytes(), body.size());
    EXPECT_EQ(full->Text(), body);
    EXPECT_EQ(full->Body().size(), body.size());
}

TEST_P(HttpClientTargetTest, UploadProgressReachesOne) {
    // Answers with the number of bytes that arrived, so the test proves the whole body was
    // delivered and does not rely on the client's own count.
    Server().Route("PUT", "/upload", [](const TestHttpSeen& seen) {
        return TestHttpReply::Text(std::to_string(seen.body.size()));
    });
    const std::string body(300000, 'u');
    const auto request = m_client.Send(HttpRequestSpec::Make("PUT", Url("/upload"), body));
    std::vector<float> seen;
    ASSERT_TRUE(PollUntil([&] {
        seen.push_back(request->UploadProgress());
        return request->IsDone();
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(request->UploadProgress(), 1.0f);
    EXPECT_EQ(request->Text(), std::to_string(body.size()));
}

TEST_P(HttpClientTargetTest, AnswersFromFourHundredUpAreProtocolErrors) {
    struct Case {
        int status;
        HttpResult result;
    };
    // The border is 400: even 304 counts as a success.
    const Case cases[] = {{200, HttpResult::Success},       {204, HttpResult::Success},
                          {304, HttpResult::Success},       {400, HttpResult::ProtocolError},
                          {404, HttpResult::ProtocolError}, {503, HttpResult::ProtocolError}};
    for (const Case& c : cases) {
        const std::string path = "/status" + std::to_string(c.status);
        // HTTP allows no body with 204 or 304, so these two get an empty text.
        Server().Reply("GET", path,
                       TestHttpReply::Text(c.status == 204 || c.status == 304 ? "" : "why", c.status));
        const auto request = m_client.Send(Get(Url(path)));
        ASSERT_TRUE(PollUntilDone(*request));
        EXPECT_EQ(request->Result(), c.result) << c.status;
        EXPECT_EQ(request->StatusCode(), c.status);
        if (c.result == HttpResult::ProtocolError) {
            EXPECT_THAT(request->ErrorText(), HasSubstr(std::to_string(c.status)));
            // An error answer keeps its body, so callers can read the server's reason.
            EXPECT_EQ(request->Text(), "why");
        } else {
            EXPECT_THAT(request->ErrorText(), IsEmpty());
        }
    }
}

TEST_P(HttpClientTargetTest, FollowsRedirectsAndKeepsOnlyTheFinalAnswer) {
    // The Location is relative and must be resolved against the first URL. X-Old marks this
    // answer, so any of its headers left in the final result would show.
    Server().Reply("GET", "/old",
                   TestHttpReply::Text("", 302).Header("Location", "/new").Header("X-Old", "1"));
    Server().Reply("GET", "/new", TestHttpReply::Text("fresh").Header("X-New", "1"));

    const auto request = m_client.Send(Get(Url("/old")));
    ASSERT_TRUE(PollUntilDone(*request));

    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Text(), "fresh");
    EXPECT_TRUE(request->ResponseHeaders().Has("X-New"));
    EXPECT_FALSE(request->ResponseHeaders().Has("X-Old"));
    EXPECT_FALSE(request->ResponseHeaders().Has("Location"));
}

TEST_P(HttpClientTargetTest, ConnectionDroppedMidAnswerHasNoStatus) {
    Server().Reply("GET", "/drop", TestHttpReply::DropAfterHead("never sent"));
    const auto request = m_client.Send(Get(Url("/drop")));
    ASSERT_TRUE(PollUntilDone(*request));

    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    // Zero means there was no complete answer, even when the connection had already been made.
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_THAT(request->ErrorText(), Not(IsEmpty()));
}

INSTANTIATE_TEST_SUITE_P(Targets, HttpClientTargetTest,
                         ::testing::Values(Target{"Plain", false, false}, Target{"Tls", true, false},
                                           Target{"TlsByName", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, TlsNeedsTheTrustAnchor) {
    // No CA file is set on the client in this test, so the server's certificate has no known
    // issuer.
    const auto untrusted = m_client.Send(Get(m_tls->Url("/text")));
    HttpRequestSpec withCa = Get(m_tls->Url("/text"));
    // Applies to this request alone: both are in flight on one client, and the other must still be
    // refused.
    withCa.caFile = s_certs->CaFile().string();
    const auto trusted = m_client.Send(std::move(withCa));
    ASSERT_TRUE(PollUntil([&] { return untrusted->IsDone() && trusted->IsDone(); }));

    EXPECT_EQ(untrusted->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(untrusted->StatusCode(), 0);
    EXPECT_THAT(untrusted->ErrorText(), HasSubstr("certificate"));
    EXPECT_EQ(trusted->Result(), HttpResult::Success) << trusted->ErrorText();
    EXPECT_EQ(trusted->Text(), "hello");
    // The refused handshake ends before any HTTP is sent, so the server sees just the trusted
    // request.
    EXPECT_EQ(m_tls->Received().size(), 1u);
}

TEST_F(HttpClientTest, RefusedConnectionHasNoStatusAndSaysWhy) {
    // Nothing listens on this port, so the connection is refused and the request need not run into
    // a timeout.
    const std::uint16_t port = eng::test::UnusedTcpPort();
    ASSERT_NE(port, 0);
    const auto request = m_client.Send(Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(PollUntilDone(*request));

    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_THAT(request->ErrorText(), Not(IsEmpty()));
}

TEST_F(HttpClientTest, UnsendableSpecsFailThroughTheCallback) {
    const std::string good = m_plain->Url("/text");
    std::vector<HttpRequestSpec> specs = {
        HttpRequestSpec::Make("GE T", good),
        HttpRequestSpec::Make("", good),
        Get(""),
        Get(good + "\r\nX-Evil: 1"),
        Get(good),
        Get(good),
        Get("ftp://127.0.0.1/file"),
        Get("not a url"),
    };
    // Indexes 4 and 5 are the two plain Get(good) entries above, so reordering the list would
    // break these lines. A line break inside a value would start a new header on the wire, so the
    // spec must be refused.
    specs[4].headers.Add("X-Bad", "a\r\nX-Evil: 1");
    specs[5].headers.Add("Bad Name", "v");
    std::vector<std::shared_ptr<HttpRequest>> requests;
    int callbacks = 0;
    // Taken by copy, because the callback is added and the spec is then moved into Send, while
    // specs is still needed for its size.
    for (HttpRequestSpec spec : specs) {
        spec.onDone = [&](const HttpRequest&) { ++callbacks; };
        requests.push_back(m_client.Send(std::move(spec)));
    }
    // Even a failure that Send could see at once must wait for Poll, so callers never get a
    // callback from inside Send.
    EXPECT_EQ(callbacks, 0);
    ASSERT_TRUE(PollUntil([&] { return callbacks == static_cast<int>(specs.size()); }));

    for (const auto& request : requests) {
        EXPECT_EQ(request->Result(), HttpResult::ConnectionError) << request->Url();
        EXPECT_EQ(request->StatusCode(), 0);
        EXPECT_THAT(request->ErrorText(), Not(IsEmpty()));
    }
    // Five of the specs point at this server; none of them may reach it, not even in part.
    EXPECT_THAT(m_plain->Received(), IsEmpty());
}

TEST_F(HttpClientTest, RetryingFromTheCallbackWaitsForTheNextPoll) {
    int attempts = 0;
    // A std::function, because the callback has to refer to itself in order to send the next
    // attempt.
    std::function<void(const HttpRequest&)> retry = [&](const HttpRequest&) {
        ++attempts;
        HttpRequestSpec again = HttpRequestSpec::Make("BAD METHOD", m_plain->Url("/text"));
        again.onDone = retry;
        m_client.Send(std::move(again));
    };
    // Called by hand with a dummy request to start the chain: this is attempt 1, and it leaves one
    // failed request waiting for Poll.
    retry(HttpRequest("GET", ""));
    EXPECT_EQ(attempts, 1);

    // Delivers the waiting failure, whose callback queues another. That one must wait for the next
    // Poll, so the count goes 1, 2, 3; delivering it in the same call would keep Poll looping
    // forever.
    m_client.Poll();
    EXPECT_EQ(attempts, 2);
    m_client.Poll();
    EXPECT_EQ(attempts, 3);
}

TEST_F(HttpClientTest, CallbackComesOnceInsidePollOnThePollingThread) {
    std::vector<std::thread::id> calls;
    HttpRequestSpec spec = Get(m_plain->Url("/text"));
    spec.onDone = [&](const HttpRequest& r) {
        EXPECT_TRUE(r.IsDone());
        calls.push_back(std::this_thread::get_id());
    };
    const auto request = m_client.Send(std::move(spec));
    ASSERT_TRUE(PollUntil([&] { return !calls.empty(); }));
    // An extra round that would reveal a second callback.
    m_client.Poll();

    // Matching a list of one checks both the number of calls and the thread.
    EXPECT_THAT(calls, ElementsAre(std::this_thread::get_id()));
    EXPECT_EQ(request->Text(), "hello");
    EXPECT_EQ(m_client.InFlightCount(), 0u);
}

TEST_F(HttpClientTest, AbortEndsTheRequestAtOnceAndCallsBackInTheNextPoll) {
    int callbacks = 0;
    HttpRequestSpec spec = Get(m_plain->Url("/hang"));
    spec.onDone = [&](const HttpRequest&) { ++callbacks; };
    const auto request = m_client.Send(std::move(spec));
    // Makes sure the request has reached the server, so that Abort hits a live transfer and not
    // one still waiting to go out.
    ASSERT_TRUE(WaitUntilServerSaw(*m_plain, 1));

    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
    EXPECT_EQ(request->StatusCode(), 0);
    // Abort changes the state at once but leaves the callback to Poll, as with other endings.
    EXPECT_EQ(callbacks, 0);

    // The first Poll delivers the callback, the second shows that it is not repeated.
    m_client.Poll();
    m_client.Poll();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(m_client.InFlightCount(), 0u);
    request->Abort(); // no effect once done
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
}

TEST_F(HttpClientTest, TimeoutCutsOffOnlyAnswersThatComeTooLate) {
    m_plain->Reply("GET", "/slow", TestHttpReply::Text("late").Delay(30ms));
    HttpRequestSpec slow = Get(m_plain->Url("/slow"));
    slow.timeout = 2s;
    HttpRequestSpec hung = Get(m_plain->Url("/hang"));
    hung.timeout = 100ms;

    // Both requests run side by side with different limits, so each must be held to its own.
    const auto start = Clock::now();
    const auto inTime = m_client.Send(std::move(slow));
    const auto tooLate = m_client.Send(std::move(hung));
    ASSERT_TRUE(PollUntilDone(*tooLate));
    // Taken before waiting for the slow answer, so it measures the hung request alone. The bounds
    // below show that its 100 ms limit applied and not the other's 2 s.
    const auto took = Clock::now() - start;
    ASSERT_TRUE(PollUntilDone(*inTime));

    EXPECT_EQ(inTime->Result(), HttpResult::Success) << inTime->ErrorText();
    EXPECT_EQ(inTime->Text(), "late");
    EXPECT_EQ(tooLate->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(tooLate->StatusCode(), 0);
    EXPECT_THAT(tooLate->ErrorText(), Not(IsEmpty()));
    EXPECT_GE(took, 100ms);
    EXPECT_LT(took, 2s);
}

TEST_F(HttpClientTest, PollNeverWaitsOnTheNetwork) {
    m_client.SetCaFile(s_certs->CaFile().string());
    m_plain->Reply("GET", "/stall", TestHttpReply::Stall(std::string(50000, 's'), 100));
    // Three ways of being stuck: no answer over plain HTTP, no answer over TLS, and a body that
    // stops after 100 of 50000 bytes.
    const std::vector<std::shared_ptr<HttpRequest>> requests = {
        m_client.Send(Get(m_plain->Url("/hang"))),
        m_client.Send(Get(m_tls->Url("/hang", true))),
        m_client.Send(Get(m_plain->Url("/stall"))),
    };

    auto slowest = Clock::duration::zero();
    const auto until = Clock::now() + 150ms;
    while (Clock::now() < until) {
        const auto before = Clock::now();
        m_client.Poll();
        // Only Poll is timed, not the sleep, and the worst call counts, so one blocking call is
        // enough to fail.
        slowest = std::max(slowest, Clock::now() - before);
        std::this_thread::sleep_for(1ms);
    }

    EXPECT_LT(slowest, 50ms);
    // Shows that the timed calls had unfinished work throughout; had the requests ended early, the
    // measurement would prove little.
    for (const auto& request : requests)
        EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(m_plain->Received().size(), 2u);
    EXPECT_EQ(m_tls->Received().size(), 1u);
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsWhatIsInFlight) {
    int callbacks = 0;
    std::shared_ptr<HttpRequest> request;
    {
        // A client of its own, so that the end of the block destroys it while the request is in
        // flight. PollUntil cannot help here, as it polls m_client.
        HttpClient client;
        HttpRequestSpec spec = Get(m_plain->Url("/hang"));
        spec.onDone = [&](const HttpRequest&) { ++callbacks; };
        request = client.Send(std::move(spec));
        const auto limit = Clock::now() + WAIT_CAP;
        while (m_plain->Received().empty() && Clock::now() < limit) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(m_plain->Received().size(), 1u);
    }
    // The shared pointer keeps the request readable after its client is gone.
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
    // Destruction drops the callback, so it cannot touch captured objects that may no longer
    // exist.
    EXPECT_EQ(callbacks, 0);
}

} // namespace
} // namespace eng::net
