// The wrapper against a real loopback server: frames run on virtual time, the only real waiting is a
// millisecond per frame for the socket.
#include "kit/ZVServer/HTTP/Request.hpp"
#include "kit/ZVServer/HTTP/Response.hpp"
#include "kit/ZVServer/HTTP/ResponseCallbackDispatcher.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "tests/support/TestCertificates.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace HTTP {
namespace {

using namespace std::chrono_literals;
using eng::test::TestHttpReply;
using eng::test::TestHttpServer;
using ::testing::ElementsAre;
using ::testing::Not;

// A fixed step for the engine's clock: 30 frames are half a second to it, however long they really
// take.
constexpr double FRAME_DT = 1.0 / 60.0;

// What a completion callback saw.
struct Completion {
    // A count and not a flag, so a second delivery shows up.
    int calls = 0;
    std::thread::id thread;
    eng::Phase phase = eng::Phase::Idle;
    // A strong reference. It keeps the request alive until the test resets it or the Completion
    // ends.
    std::shared_ptr<Request> request;
};

class HTTPTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is a member with an initialiser, so it already exists when the statics are
        // reset here.
        eng::ResetAllStatics();
        m_server = TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
    }

    // The callback writes through a reference, so the Completion must outlive the delivery; the
    // tests declare it in their own scope and wait.
    Request::CompletedCallback Record(Completion& completion) {
        return [this, &completion](const std::shared_ptr<Request>& request) {
            ++completion.calls;
            completion.thread = std::this_thread::get_id();
            completion.phase = m_engine->CurrentPhase();
            completion.request = request;
        };
    }

    // Frames until the condition holds; the cap only stops a broken test.
    bool RunFramesUntil(const std::function<bool()>& done) {
        const auto cap = std::chrono::steady_clock::now() + 5s;
        // The condition is tested before the cap, so one that already holds returns true without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > cap) return false;
            m_engine->RunFrame(FRAME_DT);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The server outlives the engine, whose client closes its connections first.
    std::unique_ptr<TestHttpServer> m_server;
    // Members are destroyed in reverse order of declaration, so this has to stay below m_server.
    std::unique_ptr<eng::Engine> m_engine = std::make_unique<eng::Engine>();
};

TEST_F(HTTPTransferTest, GetWithHeadersCompletesOnceOnTheMainThreadInTheUpdate) {
    m_server->Reply("GET", "/users", TestHttpReply::Text(R"({"ok":true})"));
    auto request = std::make_shared<Request>("GET", m_server->Url("/users?player=p1"));
    // The two names differ only in case and count as one header, so the server must see both
    // values in the order added. SetHeader is used where a single value is wanted.
    request->AddHeader("X-Trace", "a");
    request->AddHeader("x-trace", "b");
    request->SetHeader("Accept", "application/json");
    Completion completion;

    request->Send(Record(completion));
    EXPECT_EQ(completion.calls, 0) << "never called from inside Send";
    ASSERT_NE(request->response, nullptr);
    ASSERT_NE(request->webRequest, nullptr);
    ASSERT_TRUE(RunFramesUntil([&] { return completion.calls > 0; }));
    // Extra frames after the delivery give a wrongly repeated callback the chance to show in the
    // count.
    m_engine->RunFrames(3, FRAME_DT);

    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.thread, std::this_thread::get_id());
    EXPECT_EQ(completion.phase, eng::Phase::Update);
    EXPECT_EQ(completion.request, request);
    EXPECT_EQ(request->response->status(), 200);
    EXPECT_EQ(request->response->Text(), R"({"ok":true})");
    EXPECT_EQ(request->response->message(), "OK");

    const std::vector<eng::test::TestHttpSeen> seen = m_server->Received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/users");
    EXPECT_EQ(seen[0].Query("player"), "p1");
    EXPECT_THAT(seen[0].Headers("x-trace"), ElementsAre("a", "b"));
    EXPECT_EQ(seen[0].Header("accept"), "application/json");
}

TEST_F(HTTPTransferTest, BodiesGoOutWithTheirJsonContentType) {
    // The answer repeats the method and body it received, so the text of each response proves what
    // went over the wire. The status 201 tells it from a plain default.
    m_server->Route("*", "/echo", [](const eng::test::TestHttpSeen& seen) {
        return TestHttpReply::Text(seen.method + " " + seen.body, 201);
    });
    // The table is turned into JSON, with a space after the comma, while the string "[1, 2]" is
    // sent exactly as given.
    const struct {
        const char* name;
        std::shared_ptr<Request> request;
        const char* answer;
    } cases[] = {
        {"table",
         std::make_shared<Request>("POST", m_server->Url("/echo"), ZVCore::Hashtable{{"a", 1}, {"b", "x"}}),
         R"(POST {"a":1, "b":"x"})"},
        {"text", std::make_shared<Request>("PUT", m_server->Url("/echo"), "[1, 2]"), "PUT [1, 2]"},
    };
    // Sized once before the callbacks take references to its elements, because growing it later
    // would leave them dangling.
    std::vector<Completion> completions(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        cases[i].request->Send(Record(completions[i]));
    ASSERT_TRUE(RunFramesUntil([&] { return completions[0].calls > 0 && completions[1].calls > 0; }));

    for (const auto& c : cases) {
        EXPECT_EQ(c.request->response->status(), 201) << c.name;
        EXPECT_EQ(c.request->response->Text(), c.answer) << c.name;
    }
    // The test sets no content type itself, and exactly one value must arrive with either kind of
    // body.
    for (const eng::test::TestHttpSeen& seen : m_server->Received()) {
        EXPECT_THAT(seen.Headers("content-type"), ElementsAre("application/json")) << seen.method;
    }
}

TEST_F(HTTPTransferTest, FailuresStillCompleteAndShowInStatusAndMessage) {
    // The byte FF cannot occur in UTF-8. It reads back as EF BF BD, the encoding of U+FFFD, with
    // "gone " in front of it untouched.
    m_server->Reply("GET", "/missing", TestHttpReply::Text("gone \xFF", 404));
    // Status 0 means that no HTTP answer came at all, as with the refused port. A 404 is an answer
    // and keeps its status and body.
    const struct {
        const char* name;
        std::string url;
        int status;
        const char* text;
    } cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(eng::test::UnusedTcpPort()) + "/users", 0, ""},
        // The body still arrives; bytes that are not UTF-8 read as the replacement character.
        {"not found", m_server->Url("/missing"), 404, "gone \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        auto request = std::make_shared<Request>("GET", c.url);
        Completion completion;
        request->Send(Record(completion));
        ASSERT_TRUE(RunFramesUntil([&] { return completion.calls > 0; })) << c.name;
        m_engine->RunFrames(2, FRAME_DT);
        EXPECT_EQ(completion.calls, 1) << c.name;
        EXPECT_EQ(request->response->status(), c.status) << c.name;
        EXPECT_EQ(request->response->Text(), c.text) << c.name;
        // Either way the message has to say something: neither empty nor "OK".
        EXPECT_THAT(request->response->message(), Not(::testing::AnyOf("", "OK"))) << c.name;
    }
}

TEST_F(HTTPTransferTest, HttpsAnswersWhenTheClientTrustsTheServersAuthority) {
    std::optional<eng::test::TestCertificates> certs = eng::test::TestCertificates::Create();
    ASSERT_TRUE(certs.has_value());
    // This server is a local, so it would end before the fixture's engine does. That is why the
    // engine is reset by hand at the end of the test.
    std::unique_ptr<TestHttpServer> tls = TestHttpServer::StartTls(*certs);
    ASSERT_NE(tls, nullptr);
    tls->Reply("GET", "/users", TestHttpReply::Text("secure"));

    // The untrusted round has to come first, since the authority is set on the client shared by
    // both requests and stays set. Without trust the result looks like a refused connection:
    // status 0 and no text.
    for (const bool trusted : {false, true}) {
        if (trusted) WebClient::Current()->SetCaFile(certs->CaFile().string());
        auto request = std::make_shared<Request>("GET", tls->Url("/users"));
        Completion completion;
        request->Send(Record(completion));
        ASSERT_TRUE(RunFramesUntil([&] { return completion.calls > 0; }));
        EXPECT_EQ(request->response->status(), trusted ? 200 : 0);
        EXPECT_EQ(request->response->Text(), trusted ? "secure" : "");
    }
    // Its connections close before the server stops.
    m_engine.reset();
}

TEST_F(HTTPTransferTest, FramesRunOnWhileAnAnswerIsOutstandingAndADroppedRequestStillCompletes) {
    m_server->Reply("GET", "/slow", TestHttpReply::Hang());
    Completion completion;
    std::weak_ptr<Request> watch;
    {
        // The test's only strong reference ends with this block, leaving the weak one to watch the
        // lifetime.
        auto request = std::make_shared<Request>("GET", m_server->Url("/slow"));
        watch = request;
        request->Send(Record(completion));
    }
    // Waits until the server has the request, so the 30 frames that follow really run with a
    // transfer open.
    ASSERT_TRUE(RunFramesUntil([&] { return !m_server->Received().empty(); }));
    m_engine->RunFrames(30, FRAME_DT);
    EXPECT_EQ(completion.calls, 0);
    EXPECT_FALSE(watch.expired()) << "the transfer keeps its request";

    // Stopping the server breaks the hanging connection, and that is what finally completes the
    // request.
    m_server->Stop();
    ASSERT_TRUE(RunFramesUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(completion.request, watch.lock());
    // The Completion holds a reference of its own, which must go before the weak pointer can show
    // that nothing else keeps the request.
    completion.request.reset();
    m_engine->RunFrames(2, FRAME_DT);
    EXPECT_EQ(completion.calls, 1);
    EXPECT_TRUE(watch.expired()) << "nothing holds the request once it is delivered";
}

TEST_F(HTTPTransferTest, ASecondSendAndASendWithoutSharedOwnershipAreRefused) {
    m_server->Reply("GET", "/once", TestHttpReply::Text("x"));
    eng::LogCapture log;
    auto request = std::make_shared<Request>("GET", m_server->Url("/once"));
    Completion first;
    Completion second;
    request->Send(Record(first));
    // The second call comes while the first transfer is still open. It logs a warning and starts
    // nothing, so its callback does not run and the server sees one request.
    request->Send(Record(second));
    ASSERT_TRUE(RunFramesUntil([&] { return first.calls > 0; }));
    m_engine->RunFrames(2, FRAME_DT);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(m_server->Received().size(), 1u);
    EXPECT_TRUE(log.Contains("sent twice", eng::LogLevel::Warning));

    // An object on the stack has no shared owner for the transfer to hold on to. Send turns it
    // down before a response is created and logs an error that names std::shared_ptr.
    Request unowned("GET", m_server->Url("/once"));
    unowned.Send(Record(second));
    EXPECT_EQ(unowned.response, nullptr);
    EXPECT_TRUE(log.Contains("std::shared_ptr", eng::LogLevel::Error));
}

// Four threads post 50 requests apiece, and the single frame after that must deliver all 200 on
// the main thread.
TEST_F(HTTPTransferTest, TheDispatcherIsOnePersistentObjectTakingRequestsFromAnyThread) {
    ResponseCallbackDispatcher* dispatcher = ResponseCallbackDispatcher::Singleton();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(ResponseCallbackDispatcher::Singleton(), dispatcher);
    EXPECT_EQ(dispatcher->Owner().Name(), "HTTPResponseCallbackDispatcher");
    EXPECT_TRUE(dispatcher->Owner().IsPersistent());

    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 50;
    // One list per posting thread, created up front. The callbacks fill these lists and the one
    // below without a lock, which works because they run on the thread that runs the frame.
    std::vector<std::vector<int>> delivered(THREADS);
    std::vector<std::thread::id> threads;
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                auto request = std::make_shared<Request>("GET", "u");
                // The thread number and index are copied into the callback because the loop
                // variables have moved on by the time it runs.
                request->completedCallback = [&, t, i](const std::shared_ptr<Request>&) {
                    delivered[static_cast<size_t>(t)].push_back(i);
                    threads.push_back(std::this_thread::get_id());
                };
                dispatcher->Enqueue(std::move(request));
            }
        });
    }
    // Joining first puts all the requests in the queue before the frame, so one frame is enough to
    // empty it.
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_TRUE(threads.empty()) << "nothing runs before the update";

    m_engine->RunFrame(FRAME_DT);
    std::vector<int> inOrder(PER_THREAD);
    for (int i = 0; i < PER_THREAD; ++i)
        inOrder[static_cast<size_t>(i)] = i;
    // Only the order within one thread is checked; how the threads interleave is left open.
    for (const std::vector<int>& fromOneThread : delivered)
        EXPECT_EQ(fromOneThread, inOrder);
    EXPECT_THAT(threads, ::testing::Each(std::this_thread::get_id()));
    EXPECT_EQ(dispatcher->PendingCount(), 0u);
}

TEST_F(HTTPTransferTest, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
    eng::LogCapture log;
    ResponseCallbackDispatcher* dispatcher = ResponseCallbackDispatcher::Singleton();
    std::vector<std::string> order;
    // The name and the throw flag are copied into each callback, while the order list is shared by
    // reference and has to outlive the frame.
    const auto make = [&](std::string name, bool throws) {
        auto request = std::make_shared<Request>("GET", "https://api.test/" + name + "?token=secret");
        request->completedCallback = [&order, name, throws](const std::shared_ptr<Request>&) {
            order.push_back(name);
            if (throws) throw std::runtime_error("caller bug");
        };
        return request;
    };
    dispatcher->Enqueue(make("a", true));
    // A request without a callback sits between the two others and must be passed over without
    // stopping the queue.
    dispatcher->Enqueue(std::make_shared<Request>("GET", "no-callback"));
    dispatcher->Enqueue(make("b", false));

    m_engine->RunFrame(FRAME_DT);
    // "b" was queued after the one that throws, so its presence shows that the exception was
    // caught per callback.
    EXPECT_THAT(order, ElementsAre("a", "b"));
    EXPECT_TRUE(log.Contains("caller bug", eng::LogLevel::Error));
    EXPECT_FALSE(log.Contains("secret")) << "the query holds credentials";
}

TEST_F(HTTPTransferTest, ANewEngineGetsItsOwnDispatcher) {
    ASSERT_NE(ResponseCallbackDispatcher::Singleton(), nullptr);
    // Reset first, because assigning directly would build the new engine while the old one is
    // still alive.
    m_engine.reset();
    m_engine = std::make_unique<eng::Engine>();
    ResponseCallbackDispatcher* fresh = ResponseCallbackDispatcher::Singleton();
    ASSERT_NE(fresh, nullptr);
    // Looking the object up by name shows that it belongs to the fresh dispatcher. Comparing with
    // the old pointer would prove little, since an address can be reused.
    EXPECT_EQ(eng::Object::Find("HTTPResponseCallbackDispatcher"), &fresh->Owner());
}

} // namespace
} // namespace HTTP
