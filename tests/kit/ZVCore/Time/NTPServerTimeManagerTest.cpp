#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "tests/kit/ZVCore/Time/FakeTimeServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace ZVCore {
namespace {

using TimeTestSupport::FakeTimeServer;
using TimeTestSupport::WaitReal;

// 2024-01-01 00:00:00 UTC counted from 1900, and as epoch milliseconds.
constexpr std::uint32_t NTP_2024 = 3'913'056'000u;
constexpr std::int64_t EPOCH_2024_MS = 1'704'067'200'000;
constexpr std::uint32_t NTP_2030 = NTP_2024 + 6u * 365u * 86400u;
constexpr std::uint32_t HALF_SECOND = 0x80000000u;
constexpr double FRAME = 0.25;

using CleanStatics = eng::test::CleanStatics;

void SetReachable(bool reachable) {
    eng::Device::Edit([reachable](eng::DeviceProfile& profile) {
        profile.reachability = reachable ? eng::Reachability::LocalNetwork : eng::Reachability::None;
    });
}

class NTPServerTimeManagerTest : public ::testing::Test {
protected:
    NTPServerTimeManagerTest() {
        SetReachable(true);
        NTPServerTimeManager::OnNTPInitialised.Subscribe([this] { ++timesSet; });
        NTPServerTimeManager::OnRequestCompleted.Subscribe([this] { ++completions; });
        engine.RunFrame(FRAME);
    }

    void Start(const FakeTimeServer& server) {
        ASSERT_TRUE(server.Ready());
        NTPServerTimeManager::SetServer("127.0.0.1", server.Port());
        startedAt = eng::Time::RealtimeSinceStartup();
        manager.emplace();
        manager->Initialise();
    }

    // Runs frames until `done` holds; the real seconds since Start, or none within `limit`.
    std::optional<double> RunUntil(const std::function<bool()>& done, double limit) {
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
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    EXPECT_FALSE(RunUntil([&] { return completions > 0; }, 60.0));
    EXPECT_EQ(server.RequestCount(), 1u);

    // Reachable again at 60 s: the check after the pause running since 59 s (2 + 3k) starts the retry.
    SetReachable(true);
    const std::optional<double> retried = RunUntil([&] { return completions > 0; }, 70.0);
    ASSERT_TRUE(retried);
    EXPECT_NEAR(*retried, 62.0, FRAME);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 2; }));
}

TEST_F(NTPServerTimeManagerTest, TheOldThreadOfAResetLeavesTheNewAttemptRunning) {
    FakeTimeServer server({});
    Start(server);
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 1; }));

    manager->Reset(); // closes the blocked first request; its thread ends on its own
    ASSERT_TRUE(WaitReal([&] { return server.RequestCount() == 2; }));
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

} // namespace
} // namespace ZVCore
