/*
 * Runs the network time manager against a scripted server on loopback and checks when it sends,
 * gives up, retries and sets the time. Two clocks are in play: the request thread needs wall-clock
 * time, spent in WaitReal, while timeouts and pauses follow the engine's clock, which moves by
 * FRAME per RunFrame, so a minute of waiting passes at once. A typical test calls Start, waits
 * until the server has seen the request, then runs frames with RunUntil until the completion
 * counter moves. The manager's results live in statics, so the fixture holds a CleanStatics around
 * them.
 */
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "tests/kit/ZVCore/Time/FakeTimeServer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ZVCore {
namespace {

using TimeTestSupport::FakeTimeServer;
using TimeTestSupport::WaitReal;

// 2024-01-01 00:00:00 UTC counted from 1900, and as epoch milliseconds.
constexpr std::uint32_t NTP_2024 = 3'913'056'000u;
constexpr std::int64_t EPOCH_2024_MS = 1'704'067'200'000;
// Stands for a time that must not be accepted: it is far from NTP_2024, so a wrongly used datagram
// shows at once, and 4,102,272,000 still fits in 32 bits.
constexpr std::uint32_t NTP_2030 = NTP_2024 + 6u * 365u * 86400u;
// The fraction counts units of 2^-32 s, so 2^31 of them are 500 ms.
constexpr std::uint32_t HALF_SECOND = 0x80000000u;
// A quarter second is exact in binary, so summed frames do not drift. It also serves as the
// tolerance, since RunUntil notices an event at the end of a frame.
constexpr double FRAME = 0.25;

using CleanStatics = eng::test::CleanStatics;

void SetReachable(bool reachable) {
    eng::Device::Edit([reachable](eng::DeviceProfile& profile) {
        profile.reachability = reachable ? eng::Reachability::LocalNetwork : eng::Reachability::None;
    });
}

class NTPServerTimeManagerTest : public ::testing::Test {
protected:
    // The handlers capture this in static events. As the first member, clean is constructed before
    // the engine and the manager and destroyed after them.
    NTPServerTimeManagerTest() {
        SetReachable(true);
        NTPServerTimeManager::OnNTPInitialised.Subscribe([this] { ++timesSet; });
        NTPServerTimeManager::OnRequestCompleted.Subscribe([this] { ++completions; });
        engine.RunFrame(FRAME);
    }

    // The server address goes in before Initialise, which sends the first request without waiting
    // for a frame. A failed Ready check leaves this method, not the calling test.
    void Start(const FakeTimeServer& server) {
        ASSERT_TRUE(server.Ready());
        NTPServerTimeManager::SetServer("127.0.0.1", server.Port());
        startedAt = eng::Time::RealtimeSinceStartup();
        manager.emplace();
        manager->Initialise();
    }

    // Runs frames until `done` holds; the real seconds since Start, or none within `limit`.
    std::optional<double> RunUntil(const std::function<bool()>& done, double limit) {
        // The limit counts from startedAt, not from this call, so a second call in one test needs
        // a larger one. done is asked after a frame, not before the first.
        while (eng::Time::RealtimeSinceStartup() - startedAt < limit) {
            engine.RunFrame(FRAME);
            if (done()) return eng::Time::RealtimeSinceStartup() - startedAt;
        }
        return std::nullopt;
    }

    CleanStatics clean;
    eng::Engine engine;
    std::optional<NTPServerTimeManager> manager; // goes before the engine
    int timesSet = 0;
    int completions = 0;
    double startedAt = 0.0;
};

TEST_F(NTPServerTimeManagerTest, AGoodAnswerSetsTheNetworkTime) {
    FakeTimeServer server({{FakeTimeServer::Answer(NTP_2024, HALF_SECOND)}});
    Start(server);
    EXPECT_FALSE(TimeUtils::GetEpochTimeMillsNTP());

    ASSERT_TRUE(WaitReal([&] { return !manager->IsRequestRunning(); }));
    engine.RunFrame(FRAME);
    EXPECT_TRUE(NTPServerTimeManager::IsTimeInitialized());
    EXPECT_EQ(TimeUtils::GetEpochTimeMillsNTP(), EPOCH_2024_MS + 500);
    EXPECT_EQ(timesSet, 1);
    EXPECT_EQ(completions, 1);

    std::vector<std::uint8_t> request(48, 0);
    request[0] = 0x23;
    EXPECT_EQ(server.Requests(), std::vector<std::vector<std::uint8_t>>{request});

    // No further request after a success; the time moves with the engine's real time.
    engine.RunFor(20.0, FRAME);
    EXPECT_EQ(TimeUtils::GetEpochTimeMillsNTP(), EPOCH_2024_MS + 500 + 20'000);
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(timesSet, 1);
}

TEST_F(NTPServerTimeManagerTest, DatagramsThatAreNotTheServersAnswerAreIgnored) {
    std::vector<std::uint8_t> shortAnswer = FakeTimeServer::Answer(NTP_2030, 0);
    shortAnswer.resize(47);
    const struct {
        const char* name;
        FakeTimeServer::Reply bad;
    } cases[] = {
        {"shorter than 48 bytes", {shortAnswer}},
        {"from another sender", {FakeTimeServer::Answer(NTP_2030, 0), true}},
        {"not a server reply", {FakeTimeServer::Answer(NTP_2030, 0, 0x23)}},
    };
    // Each server sends the bad datagram first and a good one after it. Accepting the bad one
    // would give the later time or end the request without one; the expected 2024 shows that the
    // manager kept listening. The flag is cleared so that the previous case's time cannot pass for
    // this one.
    for (const auto& c : cases) {
        NTPServerTimeManager::SetIsTimeInitialized(false);
        FakeTimeServer server({c.bad, {FakeTimeServer::Answer(NTP_2024, 0)}});
        Start(server);
        ASSERT_TRUE(WaitReal([&] { return !manager->IsRequestRunning(); })) << c.name;
        engine.RunFrame(FRAME);
        EXPECT_EQ(TimeUtils::GetEpochTimeMillsNTP(), EPOCH_2024_MS) << c.name;
        manager.reset();
    }
}

TEST_F(NTPServerTimeManagerTest, ANeverAnsweringServerIsRetriedAfterTwoRealAndThreeGameSeconds) {
    FakeTimeServer server({});
    Start(server);
    eng::Time::SetTimeScale(0.5f); // the 3 s pause takes 6 real seconds
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    const std::optional<double> retried = RunUntil([&] { return completions > 0; }, 20.0);
    ASSERT_TRUE(retried);
    EXPECT_NEAR(*retried, 2.0 + 6.0, FRAME);
    EXPECT_FALSE(NTPServerTimeManager::IsTimeInitialized());
    EXPECT_EQ(timesSet, 0);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 2; }));

    // The fresh attempt waits again in full.
    const std::optional<double> again = RunUntil([&] { return completions > 1; }, 40.0);
    ASSERT_TRUE(again);
    EXPECT_NEAR(*again - *retried, 8.0, FRAME);
}

TEST_F(NTPServerTimeManagerTest, WithoutNetworkItKeepsWaitingInThreeSecondSteps) {
    FakeTimeServer server({});
    SetReachable(false);
    Start(server);
    // The first request goes out even with no network reported; reachability is what holds back
    // the retry.
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    EXPECT_FALSE(RunUntil([&] { return completions > 0; }, 60.0));
    EXPECT_EQ(server.RequestCount(), 1u);

    // Reachable again at 60 s: the check after the pause running since 59 s (2 + 3k) starts the retry.
    SetReachable(true);
    const std::optional<double> retried = RunUntil([&] { return completions > 0; }, 70.0);
    ASSERT_TRUE(retried);
    // 59 = 2 + 3 * 19 is the last check that finds no network, and the next one falls at 2 + 3 *
    // 20 = 62.
    EXPECT_NEAR(*retried, 62.0, FRAME);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 2; }));
}

TEST_F(NTPServerTimeManagerTest, TheOldThreadOfAResetLeavesTheNewAttemptRunning) {
    FakeTimeServer server({});
    Start(server);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    manager->Reset(); // closes the blocked first request; its thread ends on its own
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 2; }));
    // Gives the first thread time to end. Had it cleared the running state on its way out, the new
    // attempt would look finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(manager->IsRequestRunning());

    // One routine, timing the new attempt from the reset.
    startedAt = eng::Time::RealtimeSinceStartup();
    const std::optional<double> retried = RunUntil([&] { return completions > 0; }, 20.0);
    ASSERT_TRUE(retried);
    EXPECT_NEAR(*retried, 2.0 + 3.0, FRAME);
    EXPECT_EQ(completions, 1);
}

TEST_F(NTPServerTimeManagerTest, QuitEndsTheAttemptForGood) {
    FakeTimeServer server({});
    Start(server);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    manager->DoOnApplicationQuit();
    EXPECT_FALSE(RunUntil([&] { return completions > 0; }, 30.0));
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A name look-up that blocks until released, as a resolver stuck on a dead network does.
struct StuckLookup {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    eng::net::UdpEndpoint to;

    // The resolver shares ownership, so the state lives on if a thread is still inside the look-up
    // when the test lets go of it. calls rises before the block and returned after it, so a test
    // can tell a stuck look-up from an ended one.
    static NTPServerTimeManager::Resolver Install(const std::shared_ptr<StuckLookup>& lookup) {
        return [lookup](const std::string&, std::uint16_t) -> std::optional<eng::net::UdpEndpoint> {
            ++lookup->calls;
            std::unique_lock lock(lookup->mutex);
            // The predicate covers a Release that comes before the wait, and released is not set
            // back, so later look-ups pass straight through.
            lookup->wake.wait(lock, [&] { return lookup->released; });
            ++lookup->returned;
            return lookup->to;
        };
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
    }
};

TEST_F(NTPServerTimeManagerTest, AStuckLookupHoldsTheNextAttemptBackUntilItEnds) {
    eng::LogCapture logs;
    FakeTimeServer server({{FakeTimeServer::Answer(NTP_2024, 0)}});
    auto lookup = std::make_shared<StuckLookup>();
    lookup->to = eng::net::UdpEndpoint{{127, 0, 0, 1}, server.Port()};
    NTPServerTimeManager::SetResolver(StuckLookup::Install(lookup));
    Start(server);
    ASSERT_TRUE(WaitReal([&] { return lookup->calls == 1; }));
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 10.0)) << "the attempt times out and gives up";
    const std::string name = "127.0.0.1:" + std::to_string(server.Port());
    EXPECT_TRUE(logs.Contains("no network time from " + name + ": the name lookup took over 2 s"));

    EXPECT_FALSE(RunUntil([&] { return lookup->calls > 1; }, 60.0)) << "one query in flight";
    EXPECT_TRUE(logs.Contains("has not ended; the next attempt waits for it"));

    // Once the look-up ends, the next attempt goes out and gets the time.
    lookup->Release();
    // The retry needs both clocks: frames to start the next attempt and real time for its thread,
    // so a frame runs at each poll.
    ASSERT_TRUE(WaitReal([&] {
        engine.RunFrame(FRAME);
        return NTPServerTimeManager::IsTimeInitialized();
    }));
    EXPECT_GE(lookup->calls, 2);
    EXPECT_EQ(TimeUtils::GetEpochTimeMillsNTP(), EPOCH_2024_MS + 0);
    EXPECT_LE(server.RequestCount(), static_cast<std::size_t>(lookup->calls - 1))
        << "the late look-up of the given-up attempt sends nothing";
    EXPECT_TRUE(logs.Contains("network time from " + name + ": offset "));
}

TEST_F(NTPServerTimeManagerTest, QuittingNeverWaitsForAStuckLookup) {
    FakeTimeServer server({});
    auto lookup = std::make_shared<StuckLookup>();
    NTPServerTimeManager::SetResolver(StuckLookup::Install(lookup));
    Start(server);
    ASSERT_TRUE(WaitReal([&] { return lookup->calls == 1; }));

    const auto before = std::chrono::steady_clock::now();
    manager->DoOnApplicationQuit();
    manager.reset();
    // Release comes later, so a join of the look-up's thread would hang above rather than finish
    // late. The bound is wall-clock time.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

    // The thread it left ends on its own once the look-up returns.
    lookup->Release();
    ASSERT_TRUE(WaitReal([&] { return lookup->returned == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(NTPServerTimeManagerTest, AnAttemptWithoutATimeSaysWhy) {
    const struct {
        const char* name;
        bool resolves;
        const char* logged;
    } cases[] = {{"the name does not resolve", false, "the name does not resolve"},
                 {"the server keeps silent", true, "no answer within 2 s"}};
    for (const auto& c : cases) {
        eng::LogCapture logs;
        FakeTimeServer server({});
        if (!c.resolves)
            NTPServerTimeManager::SetResolver(
                [](const std::string&, std::uint16_t) { return std::optional<eng::net::UdpEndpoint>(); });
        Start(server);
        ASSERT_TRUE(WaitReal([&] {
            // A silent server keeps the request running, so the sign of progress is its arrival;
            // without an address nothing is sent and the thread ends by itself.
            return c.resolves ? server.RequestCount() == 1 : !manager->IsRequestRunning();
        })) << c.name;
        ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 10.0)) << c.name;
        EXPECT_TRUE(logs.Contains(std::string("no network time from 127.0.0.1:") +
                                  std::to_string(server.Port()) + ": " + c.logged))
            << c.name;
        manager.reset();
        // A null resolver brings back the built-in look-up, which the second case needs to reach
        // the server. completions restarts because RunUntil tests for more than zero.
        NTPServerTimeManager::SetResolver(nullptr);
        completions = 0;
    }
}

TEST(NTPServerSetting, TheServerIsAHostAndAnOptionalPort) {
    using Address = NTPServerTimeManager::ServerAddress;
    // A missing port means 123, and a given one must be 1 to 65535 in digits alone, so 0, 65536
    // and 12x fail. An empty host, a space, a slash or a leading dash fails too.
    const struct {
        const char* text;
        std::optional<Address> parsed;
    } cases[] = {
        {"pool.ntp.org", Address{"pool.ntp.org", 123}},
        {"time.lan:1234", Address{"time.lan", 1234}},
        {"10.0.0.5:65535", Address{"10.0.0.5", 65535}},
        {"", std::nullopt},
        {":123", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:12x", std::nullopt},
        {"two words", std::nullopt},
        {"a/b", std::nullopt},
        {"--headless", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NTPServerTimeManager::ParseServer(c.text), c.parsed) << c.text;

    eng::test::CleanStatics clean;
    EXPECT_EQ(NTPServerTimeManager::DefaultServer(), (Address{"pool.ntp.org", 123}));
    ::setenv(NTPServerTimeManager::NTP_SERVER_ENV, "time.lan:4123", 1);
    EXPECT_EQ(NTPServerTimeManager::DefaultServer(), (Address{"time.lan", 4123}));
    // DefaultServer follows the environment on each call here, but ServerHost and ServerPort hold
    // stored values that take the new default at a reset.
    eng::ResetAllStatics();
    EXPECT_EQ(NTPServerTimeManager::ServerHost(), "time.lan");
    EXPECT_EQ(NTPServerTimeManager::ServerPort(), 4123);
    ::setenv(NTPServerTimeManager::NTP_SERVER_ENV, "not a host", 1);
    EXPECT_EQ(NTPServerTimeManager::DefaultServer(), (Address{"pool.ntp.org", 123}))
        << "a bad value is ignored";
    ::unsetenv(NTPServerTimeManager::NTP_SERVER_ENV);
    eng::ResetAllStatics();
}

} // namespace
} // namespace ZVCore
