// The SDK glue: crash reporting once the player and the dependency check are in, the social SDK's app
// activations, the location-data SDK by region, and the ad-tracking prompt that never applies here.
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/CrashReporting.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SocialSdk.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Glue/CircletManager.hpp"
#include "kit/ZVCore/Glue/GeoviaManager.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/Glue/SentrixManager.hpp"
#include "kit/ZVCore/Glue/ZVIDFAManager.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace ZVCore {
namespace {

using eng::sdk::CrashReporting;

class GlueTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so the dispatcher is initialised over clean statics
    // with the engine already in place.
    void SetUp() override { ActionsDispatcher::Initialize(); }

    // Frames until `done` holds; the dependency check answers from a real thread.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit is real time, because the awaited answer comes from a real thread that
        // simulated frames do not speed up. After five seconds the result is false, so a missing
        // answer fails the test instead of hanging it. The short sleep gives the worker time to
        // get on.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) return false;
            m_engine.RunFrame(1.0 / 30.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // For checks that nothing more happens, where there is no condition to wait for.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_engine.RunFrame(1.0 / 30.0);
    }

    eng::test::CleanStaticsOnReferencePhone m_clean;
    eng::Engine m_engine;
};

TEST_F(GlueTest, CrashReportingStartsWithTheFirstPlayerAndDropsWhatCameBefore) {
    // Must exist before the feeds are raised, since it is what reacts to them.
    SentrixManager sentrix;
    SentrixManager::LogMessage("before the player");
    SdkFeeds::InterstitialStarted.Raise();
    SdkFeeds::GotPlayer.Raise("p-1");
    ASSERT_TRUE(RunUntil([] { return SentrixManager::IsInitialised(); }));
    // The check answered from its worker; what followed ran on the main thread.
    const auto calls = CrashReporting::Calls();
    // The reporting SDK keeps a log of its calls, and the check's answer is the second entry. Its
    // last argument names the thread it came from.
    EXPECT_EQ(calls[1].operation, "DependenciesChecked");
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"true", "worker"}));
    EXPECT_EQ(CrashReporting::UserId(), "p-1");
    EXPECT_TRUE(CrashReporting::IsCollectionEnabled());
    EXPECT_TRUE(CrashReporting::Logs().empty());

    // Only the first player starts reporting. The ten frames give a second start time to show
    // itself, and the user id must still be p-1.
    SdkFeeds::GotPlayer.Raise("p-2");
    Frames(10);
    EXPECT_EQ(CrashReporting::UserId(), "p-1");

    SdkFeeds::RewardedStarted.Raise();
    EXPECT_EQ(CrashReporting::CustomKeys().at("current_ad_type"), "Reward");
    // Any finished ad sets the key back to None. Here an interstitial ends although the last ad
    // started was a rewarded one.
    SdkFeeds::InterstitialFinished.Raise("unit-9");
    EXPECT_EQ(CrashReporting::CustomKeys().at("current_ad_type"), "None");
    sentrix.DoOnApplicationPause(true);
    EXPECT_EQ(CrashReporting::CustomKeys().at("app_in_background"), "True");
    // Just these two lines: the message and the interstitial start from before initialisation are
    // not replayed, and going to the background sets a key without logging.
    EXPECT_EQ(CrashReporting::Logs(),
              (std::vector<std::string>{"Rewarded video ad started.",
                                        "Interstitial ad finished for Ad unit unit-9"}));
    for (const char* key :
         {"time_since_start_up", "device_id", "app_session_id", "game_session_id", "level", "stage"})
        EXPECT_TRUE(CrashReporting::CustomKeys().contains(key)) << key;

    RevenueImpression impression;
    impression.mediatorName = "orvanta";
    impression.adNetworkName = "net";
    impression.adUnitIdentifier = "unit-9";
    impression.adFormatStandard = "INTER";
    impression.revenue = 0.25;
    SdkFeeds::RevenuePaid.Raise(impression);
    ASSERT_EQ(CrashReporting::Events().size(), 1u);
    EXPECT_EQ(CrashReporting::Events()[0].name, "ad_impression");
    EXPECT_EQ(CrashReporting::Events()[0].parameters.size(), 6u);
    // The exception is recorded by its what() text.
    SentrixManager::LogException(std::runtime_error("boom"));
    EXPECT_EQ(CrashReporting::Exceptions(), std::vector<std::string>{"boom"});
}

TEST_F(GlueTest, AFailedDependencyCheckLeavesCrashReportingOff) {
    // Has to be scripted before the player arrives, because that is what sets off the check.
    CrashReporting::ScriptDependencyCheck(false);
    SentrixManager sentrix;
    SdkFeeds::GotPlayer.Raise("p-1");
    // IsInitialised never becomes true here, so the wait is for the second logged call, the
    // check's answer. The five frames after it leave room for any follow-up on the main thread.
    ASSERT_TRUE(RunUntil([] { return CrashReporting::Calls().size() >= 2; }));
    Frames(5);
    EXPECT_FALSE(SentrixManager::IsInitialised());
    SentrixManager::LogMessage("lost");
    SdkFeeds::RevenuePaid.Raise(RevenueImpression{});
    EXPECT_TRUE(CrashReporting::Logs().empty());
    EXPECT_TRUE(CrashReporting::Events().empty());
}

TEST_F(GlueTest, TheSocialSdkReportsActivationsOnlyOnceInitialised) {
    for (const bool initialised : {true, false}) {
        SCOPED_TRACE(initialised);
        eng::sdk::SocialSdk::Reset();
        // The outcome must be scripted before the manager is built, and the reset above clears the
        // calls logged in the previous round.
        eng::sdk::SocialSdk::ScriptInit(initialised);
        CircletManager circlet;
        Frames(20);
        circlet.DoOnApplicationPause(true);
        circlet.DoOnApplicationPause(false);
        int activations = 0;
        for (const auto& call : eng::sdk::SocialSdk::Calls())
            activations += call.operation == "ActivateApp" ? 1 : 0;
        // With a successful start, initialisation and the one pause and resume add up to two
        // activations. After a failed start the same steps must report none.
        EXPECT_EQ(activations, initialised ? 2 : 0);
    }
}

TEST_F(GlueTest, LocationDataStartsOnlyWhereTheFirstSettingsAllowIt) {
    struct Case {
        const char* country;
        bool initialise;
        std::vector<std::string> countries;
        bool starts;
    };
    ZVCore::SdkSettings::Set(ZVCore::SdkSettings::LOCATION_DATA_API_KEY, "key-from-settings");
    // All conditions must hold: the flag is set and the country is on the list. Case is ignored,
    // so gb matches GB. An empty list allows no country rather than all of them.
    for (const Case& c : {Case{"gb", true, {"GB"}, true}, Case{"gb", false, {"GB"}, false},
                          Case{"gb", true, {}, false}, Case{"FR", true, {"GB"}, false}}) {
        SCOPED_TRACE(c.country);
        eng::sdk::LocationDataSdk::Reset();
        eng::Device::Edit([&](eng::DeviceProfile& profile) { profile.country = c.country; });
        DeviceSettingsManager& device =
            eng::Object::Create(DeviceSettingsManager::OBJECT_NAME).AddComponent<DeviceSettingsManager>();
        Umbrella::InitialiseCoreUmbrella(nullptr, nullptr, nullptr, &device, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        GeoviaManager geovia;
        // Supplies the settings directly in place of the manager's own source. The lambda refers
        // to the current case, which lives until the end of the round, as does the manager.
        geovia.m_settingsSource = [&c] {
            return std::optional(Umbrella::GameSettingsAccess::GeoviaValues{c.initialise, c.countries});
        };
        // The decision is made while the event is being raised, so no frames are needed before the
        // checks.
        SdkFeeds::GameSettingsUpdated.Raise();
        EXPECT_EQ(geovia.IsStarted(), c.starts);
        EXPECT_EQ(eng::sdk::LocationDataSdk::Calls().size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(eng::sdk::LocationDataSdk::Calls()[0].arguments[1], "key-from-settings");
            // A later document changes nothing.
            SdkFeeds::GameSettingsUpdated.Raise();
            EXPECT_EQ(eng::sdk::LocationDataSdk::Calls().size(), 1u);
        }
        eng::ResetAllStatics();
        // The reset also clears the SDK settings, so the key has to be set again for the next
        // round.
        ZVCore::SdkSettings::Set(ZVCore::SdkSettings::LOCATION_DATA_API_KEY, "key-from-settings");
    }
}

TEST_F(GlueTest, TheAdTrackingPromptNeverAppliesHere) {
    DeviceSettingsManager& device =
        eng::Object::Create(DeviceSettingsManager::OBJECT_NAME).AddComponent<DeviceSettingsManager>();
    ZVIDFAManager idfa;
    // Only the device settings are supplied, and the calls below have to work with the other two
    // left null.
    idfa.Initialise(nullptr, &device, nullptr);
    EXPECT_FALSE(idfa.IsIDFAAnswered());
    EXPECT_FALSE(idfa.IsIDFARejected());
    int called = 0;
    idfa.TryShowHardIDFAPopUp([&] { ++called; });
    idfa.TryShowSoftIDFAPopUp([&] { ++called; });
    // Neither call shows a prompt, but each still runs its callback, and does so at once, so a
    // caller waiting to continue is not held up.
    EXPECT_EQ(called, 2);
}

} // namespace
} // namespace ZVCore
