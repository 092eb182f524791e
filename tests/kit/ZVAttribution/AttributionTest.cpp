// Install attribution: which installs run the SDK, consent starting and stopping it, the custom events
// with their thresholds, the customer user id, and cross-promotion links, clicks and impressions.
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/InstallAttribution.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVAttribution/AttributionManager.hpp"
#include "kit/ZVAttribution/AttrivoEventsManager.hpp"
#include "kit/ZVAttribution/AttrivoProvider.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Glue/SdkFeeds.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGDPR/GDPREvents.hpp"
#include "kit/ZVGDPR/GDPRInterface.hpp"
#include "kit/ZVGDPR/GDPRManager.hpp"
#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ZVAttribution {
namespace {

using eng::sdk::InstallAttribution;
using Settings = ZVGameSettings::GameSettings::GameSettings::AttrivoAttributionSettings;

// Device time at which each run's engine starts; install ages are subtracted from it, so tests do
// not depend on the real clock.
constexpr std::int64_t NOW = 1'700'000'000'000;
constexpr std::int64_t HOUR = 3'600'000;

// Builds an enabled custom event. A {0} in the name is filled with one of the values, so
// "af_{0}mins_gameplay" with 5 is sent as af_5mins_gameplay; an event without values goes out
// under its plain name.
std::shared_ptr<ZVGameSettings::GameSettings::CustomEventSettings> Entry(const char* name,
                                                                         std::vector<int> values) {
    auto entry = std::make_shared<ZVGameSettings::GameSettings::CustomEventSettings>();
    entry->eventName = name;
    entry->enabled = true;
    entry->eventValues = std::move(values);
    return entry;
}

// The SDK's custom events, by name.
std::vector<std::string> SentEvents() {
    // The list covers all SendEvent calls recorded so far, so counts taken from it are running
    // totals, not what was sent since the last look. The event name is the first argument; at(0)
    // throws if a call has none.
    std::vector<std::string> names;
    for (const auto& call : InstallAttribution::Calls("SendEvent"))
        names.push_back(call.arguments.at(0));
    return names;
}

int Count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// The defaults describe an install that starts the SDK at once: first boot, one hour old against a
// 24 hour window, in the consent region with consent given. Each test changes just the fields it
// is about.
struct Install {
    int boots = 1;
    // Stands for the flag an earlier boot saved; with it, a second boot still runs the SDK.
    bool migrated = false;
    std::int64_t ageMs = HOUR;
    std::string country = "DE";
    // -1 unanswered, 0 refused, 1 agreed (the consent text version's answer).
    int consent = 1;
    // False leaves the attribution section out of the document altogether, which is different from
    // a section whose window is 0: the first falls back to 2500 hours, the second lets no install
    // run.
    bool section = true;
    int disableAfterHours = 24;
    // Without touches (none come here) the gameplay count restarts after this many seconds; 0: never.
    int idleSeconds = 0;
};

// One run of the kit's attribution with consent and settings, in the test's data folder.
struct KitRun {
    // Statics is the first member, so global state is clean and the data folder set before the
    // engine or a manager touches either. The body then builds from the bottom up: save data,
    // core, settings, consent and finally attribution, whose start depends on what the others
    // hold.
    explicit KitRun(const std::string& dataDir, const Install& install) : statics(dataDir, install.country) {
        eng::EngineOptions options;
        options.epochMs = NOW;
        // Created in the body, so the manager members are constructed before an engine exists;
        // only their Initialise calls can count on it.
        engine = std::make_unique<eng::Engine>(std::move(options));
        EXPECT_TRUE(saveData.Initialise(nullptr));
        useStats.Initialise(&saveData);
        device = &eng::Object::Create(ZVCore::DeviceSettingsManager::OBJECT_NAME)
                      .AddComponent<ZVCore::DeviceSettingsManager>();
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, nullptr, &useStats, device, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
        ZVCore::Umbrella::CoreAccess& core = *ZVCore::Umbrella::Core();
        // Written after useStats has initialised, so these values replace whatever that call
        // stored under the same keys, and before attribution initialises and judges the install by
        // them.
        core.SetInt(ZVCore::BucketUseStats::STATS_BOOT_COUNT, install.boots);
        core.SetLong(ZVCore::BucketUseStats::STATS_INSTALL_TIME, NOW - install.ageMs);
        if (install.migrated) core.SetBool(ZVCore::BucketAttribution::MIGRATED_TO_ATTRIVO, true);
        // An unanswered install has no stored answer at all, so -1 is not written. The "3.0" has
        // to match the version given to the consent data below and the one used in Answer, or the
        // answer would be filed under another text version.
        if (install.consent >= 0) core.SetInt("agreed_", install.consent, "3.0");

        settingsDelegate.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        // The gdpr section is used without being created here, so a new settings document has to
        // come with one.
        settingsDelegate.document->gdpr->enabled = true;
        if (install.section) {
            auto section = std::make_shared<Settings>();
            section->systemDisableAfterHours = install.disableAfterHours;
            section->sendRevenueToAttrivo = true;
            section->idleThresholdSeconds = install.idleSeconds;
            // The names the tests expect come from these templates and values: {1, 5} gives
            // af_1mins_gameplay and af_5mins_gameplay, and {10, 50} gives af_10c_ads and
            // af_50c_ads. Changing a value here changes the counts in the threshold test.
            section->customEventSettings = std::vector{Entry("af_{0}mins_gameplay", {1, 5}),
                                                       Entry("af_{0}c_ads", {10, 50}),
                                                       Entry("af_level_achieved", {}),
                                                       Entry("af_level{0}_completed", {2, 3}),
                                                       Entry("af_ad_view", {}),
                                                       Entry("af_ad_click", {})};
            settingsDelegate.document->attrivoAttributionSettings = section;
        }
        // The manager gets a plain pointer to the delegate, which is declared before it and so
        // outlives it.
        settings.Initialise(&settingsDelegate);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);

        gdprInterface = &eng::Object::Create("GDPRInterface").AddComponent<ZVGDPR::GDPRInterface>();
        gdprInterface->m_gdprData = std::make_shared<ZVGDPR::GDPRData>();
        gdprInterface->m_gdprData->version = "3.0";
        device->Settings().SetAdvertisingInfo("38400000-8cf0-11bd-b23e-10b96e40000d", true);
        gdpr.Initialise(gdprInterface, device);
        ZVCore::Umbrella::InitialiseGDPRUmbrella(&gdpr);

        // Comes last because the decision to run is made inside this call, from the boot count,
        // install age, saved flag, settings section and consent prepared above. Tests check the
        // result right after construction, without running a frame.
        attribution.Initialise();
        ZVCore::Umbrella::InitialiseAttributionUmbrella(&attribution);
    }

    // The cast does no check, so it is valid only while the manager's provider really is an
    // AttrivoProvider.
    AttrivoProvider& Provider() { return *static_cast<AttrivoProvider*>(attribution.GetProvider()); }
    // Adding 0.1 repeatedly is not exact, so a call may run one frame more than expected: ten
    // additions give slightly less than 1.0, and RunFor(1.0) runs 11 frames. Checks on elapsed
    // time therefore need some margin. No real time is waited for.
    void RunFor(double seconds) {
        for (double ran = 0.0; ran < seconds; ran += 0.1)
            engine->RunFrame(0.1);
    }
    // A new consent answer, as the consent manager announces it.
    void Answer(int consent) {
        // Stored before the event is raised, so a handler that reads the saved answer sees the new
        // one.
        ZVCore::Umbrella::Core()->SetInt("agreed_", consent, "3.0");
        ZVGDPR::GDPREvents::SendGDPRCanTrackEvent(consent == 1);
    }

    // Being the first member it is also destroyed last, so the global state is cleared after the
    // managers and the engine are gone. The reset happens at both ends: the run starts clean
    // whatever came before, and leaves nothing behind.
    struct Statics {
        Statics(const std::string& dataDir, const std::string& country) {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dataDir);
            // A fresh profile first, so that edits from an earlier run do not show through the two
            // fields set below.
            eng::Device::SetProfile(eng::DeviceProfile{});
            eng::Device::Edit([&](eng::DeviceProfile& profile) {
                profile.country = country;
                profile.uniqueId = "android-7";
            });
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    } statics;
    std::unique_ptr<eng::Engine> engine;
    ZVCore::SaveDataManager saveData;
    ZVCore::UseStatsManager useStats;
    ZVCore::DeviceSettingsManager* device = nullptr;
    struct SettingsDelegate : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    } settingsDelegate;
    ZVGameSettings::GameSettingsManager settings;
    ZVGDPR::GDPRInterface* gdprInterface = nullptr;
    ZVGDPR::GDPRManager gdpr;
    // Declared last, so it is torn down first, while the managers it was started with still exist.
    AttributionManager attribution;
};

class AttributionTest : public ::testing::Test {
protected:
    // Each run gets its own numbered folder (0, 1, ...), so save data does not pass from one
    // install of a test to the next. The statics are global, so one run has to be destroyed before
    // the next is started; otherwise the second would reset the state the first still uses.
    std::unique_ptr<KitRun> Start(const Install& install) {
        return std::make_unique<KitRun>(m_dir.Path() + "/" + std::to_string(m_runs++), install);
    }

    eng::test::ScratchDir m_dir{"zv-attribution"};
    int m_runs = 0;
};

TEST_F(AttributionTest, OnlyYoungInstallsThatHadTheSdkFromTheStartRunIt) {
    struct Case {
        const char* what;
        Install install;
        bool runs;
        bool flagSaved;
    };
    // Two rules meet here. The age must be below the window: 23 hours of 24 runs, exactly 24 does
    // not, and a window of 0 excludes even the default one hour. Separately, a first boot saves
    // the flag, and a later boot without it is refused. So flagSaved follows the boot rule alone:
    // the 24 hour old install keeps its flag though the SDK does not run.
    const std::vector<Case> cases{
        {"boot 1 of a new install", Install{}, true, true},
        {"boot 2 of an install that never ran it", Install{.boots = 2}, false, false},
        {"boot 2, migrated", Install{.boots = 2, .migrated = true}, true, true},
        {"23 hours old, window 24", Install{.ageMs = 23 * HOUR}, true, true},
        {"24 hours old, window 24", Install{.ageMs = 24 * HOUR}, false, true},
        {"no section: 2500 hours", Install{.ageMs = 2499 * HOUR, .section = false}, true, true},
        {"a section without the window", Install{.disableAfterHours = 0}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = Start(c.install);
        EXPECT_EQ(run->Provider().IsInitialised(), c.runs);
        // Expecting exactly one call in each running case relies on recorded calls not carrying
        // over from the case before.
        EXPECT_EQ(InstallAttribution::Calls("Init").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(ZVCore::Umbrella::Core()->GetBool(ZVCore::BucketAttribution::MIGRATED_TO_ATTRIVO, false),
                  c.flagSaved);
    }
}

TEST_F(AttributionTest, ConsentStartsTheSdkAndAWithdrawalStopsIt) {
    // Initialising and starting are separate steps: the SDK is initialised and given the customer
    // user id without an answer, while Start waits for it.
    const auto run = Start(Install{.consent = -1});
    // In the consent region nothing starts before the player answered.
    ASSERT_TRUE(run->Provider().IsInitialised());
    EXPECT_TRUE(InstallAttribution::Calls("Start").empty());
    // Running frames shows that the start is really held back, not just postponed to a later
    // update.
    run->RunFor(1.0);
    EXPECT_TRUE(InstallAttribution::Calls("Start").empty());
    // The customer user id names the install.
    ASSERT_EQ(InstallAttribution::Calls("SetCustomerUserId").size(), 1u);
    EXPECT_NE(InstallAttribution::Calls("SetCustomerUserId")[0].arguments[0].find("vendorID"),
              std::string::npos);

    // The answer acts inside the event, so both start calls are there before another frame runs.
    run->Answer(1);
    EXPECT_EQ(InstallAttribution::Calls("Start").size(), 1u);
    EXPECT_EQ(InstallAttribution::Calls("RevenueStart").size(), 1u);
    run->RunFor(1.0);
    ASSERT_NE(run->Provider().GetEventsManager(), nullptr);
    EXPECT_TRUE(InstallAttribution::Calls("Stop").empty());

    run->Answer(0);
    ASSERT_EQ(InstallAttribution::Calls("Stop").size(), 1u);
    EXPECT_EQ(InstallAttribution::Calls("Stop")[0].arguments[0], "true");
    EXPECT_TRUE(InstallAttribution::IsStopped());
    // Consent again: it runs again, without a second start.
    run->Answer(1);
    EXPECT_FALSE(InstallAttribution::IsStopped());
    EXPECT_EQ(InstallAttribution::Calls("Start").size(), 1u);
}

TEST_F(AttributionTest, ARefusalBeforeTheStartMeansNoStartAndOutsideTheRegionItStartsAtOnce) {
    {
        // The scope ends this run before the next one begins, as both use the same global state.
        const auto run = Start(Install{.consent = 0});
        EXPECT_TRUE(InstallAttribution::Calls("Start").empty());
    }
    // The same missing answer that holds the start back in "DE" does not do so in "US".
    const auto run = Start(Install{.country = "US", .consent = -1});
    EXPECT_EQ(InstallAttribution::Calls("Start").size(), 1u);
}

TEST_F(AttributionTest, MinutesLevelsAdsAndRevenueThresholds) {
    const auto run = Start(Install{});
    run->RunFor(0.5);
    ASSERT_NE(run->Provider().GetEventsManager(), nullptr);
    AttrivoEventsManager& events = *run->Provider().GetEventsManager();

    // The extra second carries the count clearly past the five minute mark. Minute 1 is passed on
    // the way, and each threshold is reported once, not again on later frames.
    run->RunFor(5 * 60 + 1);
    std::vector<std::string> sent = SentEvents();
    EXPECT_EQ(Count(sent, "af_1mins_gameplay"), 1);
    EXPECT_EQ(Count(sent, "af_5mins_gameplay"), 1);

    // Level 2 triggers the event for value 3: the number passed in counts from 0, the configured
    // values from 1. The achieved event still carries the 2 unchanged.
    events.SendLevelAchievedEvent(2, 12.5f);
    // Shown and clicked ads share one event each whatever their format, so an interstitial view
    // and a rewarded click are enough here. The feeds deliver at once, so no frame is needed
    // before looking.
    ZVCore::SdkFeeds::InterstitialShown.Raise();
    ZVCore::SdkFeeds::RewardedClicked.Raise();
    sent = SentEvents();
    EXPECT_EQ(Count(sent, "af_level_achieved"), 1);
    EXPECT_EQ(Count(sent, "af_level3_completed"), 1);
    EXPECT_EQ(Count(sent, "af_ad_view"), 1);
    EXPECT_EQ(Count(sent, "af_ad_click"), 1);
    const auto level = InstallAttribution::Calls("SendEvent");
    const auto achieved = std::find_if(level.begin(), level.end(),
                                       [](const auto& c) { return c.arguments[0] == "af_level_achieved"; });
    // Floats are written with eight decimals, so 12.5 becomes "12.50000000"; the comparison is on
    // text and depends on that format.
    EXPECT_EQ(achieved->arguments,
              (std::vector<std::string>{"af_level_achieved", "af_level=2", "af_score=12.50000000"}));

    const auto paid = [](const char* format, double revenue) {
        ZVCore::RevenueImpression impression;
        impression.format = format;
        impression.revenue = revenue;
        impression.mediatorName = "orvanta";
        impression.adNetworkName = "net";
        ZVCore::SdkFeeds::RevenuePaid.Raise(impression);
    };
    // Banner revenue stays out of the thresholds. If it counted, 5.0 would be 500 cents and alone
    // give fifty 10 cent events.
    paid("banner", 5.0);
    // 0.234 is 23.4 cents, which holds 10 cents twice and 50 cents not at all, so two events are
    // sent in one go.
    paid("interstitial", 0.234);
    sent = SentEvents();
    EXPECT_EQ(Count(sent, "af_10c_ads"), 2);
    EXPECT_EQ(Count(sent, "af_50c_ads"), 0);
    // The thresholds work on the running total: 23.4 + 30 = 53.4 cents. That holds 10 cents five
    // times, so three more events follow the first two, and it passes 50 cents once, which neither
    // impression does alone.
    paid("reward", 0.30);
    sent = SentEvents();
    EXPECT_EQ(Count(sent, "af_10c_ads"), 5);
    EXPECT_EQ(Count(sent, "af_50c_ads"), 1);
    // Every impression goes to the revenue companion, with the mediation network found by name.
    const auto revenue = InstallAttribution::Calls("LogAdRevenue");
    // Three calls include the banner, which is left out of the thresholds but still reported as
    // revenue.
    ASSERT_EQ(revenue.size(), 3u);
    EXPECT_EQ(revenue[1].arguments[1], "12");
    // A bad revenue is not counted.
    paid("interstitial", std::numeric_limits<double>::quiet_NaN());
    // 0.234 + 0.30, without the banner. A NaN added to the total would make it NaN for good, and
    // no later threshold comparison could hold.
    EXPECT_DOUBLE_EQ(events.GetTotalRevenue(), 0.534);
}

TEST_F(AttributionTest, AnIdleResetRestartsTheMinutesButNotTheirEvents) {
    // The times below fit this limit: about 70 s passes minute one, about 110 s is some 10 s after
    // the restart, hence below 20, and about 170 s is some 70 s after it. The second idle limit,
    // near 200 s, is not reached.
    const auto run = Start(Install{.idleSeconds = 100});
    run->RunFor(0.5);
    ASSERT_NE(run->Provider().GetEventsManager(), nullptr);
    run->RunFor(70);
    EXPECT_EQ(Count(SentEvents(), "af_1mins_gameplay"), 1);
    // No touch for 100 s: the count starts again, and its first minute is not sent a second time.
    run->RunFor(40);
    EXPECT_LT(run->Provider().GetEventsManager()->GetGameplayTime(), 20);
    // The restarted count passes 60 again, which is what would send the event twice if the sent
    // thresholds were forgotten along with the time.
    run->RunFor(60);
    EXPECT_GE(run->Provider().GetEventsManager()->GetGameplayTime(), 60);
    EXPECT_EQ(Count(SentEvents(), "af_1mins_gameplay"), 1);
}

TEST_F(AttributionTest, CampaignLinksClicksAndImpressions) {
    const auto run = Start(Install{});
    // Set after the run is built, because building it resets the global state, and before the
    // first link is parsed, because links are matched against this domain.
    ZVCore::SdkSettings::Set(ZVCore::SdkSettings::ATTRIBUTION_CLICK_DOMAIN, "app.attrivo.link");
    // The domain has to be the link's host; finding it in the path is not enough.
    EXPECT_EQ(
        CrossPromoAttributionInfo::GetInfoFromCampaignUrl("https://evil.example/app.attrivo.link/x?a=1", "c"),
        nullptr);
    // The dot in the domain is compared literally; taken as a pattern it would match the x here.
    EXPECT_EQ(CrossPromoAttributionInfo::GetInfoFromCampaignUrl("https://appxattrivo.link/x?a=1", "c"),
              nullptr);
    EXPECT_EQ(CrossPromoAttributionInfo::GetInfoFromCampaignUrl("not a link", "c"), nullptr);
    // The app id is the path without its leading slash. When a parameter repeats, the last value
    // wins, so a=1 followed by a=3 leaves "3".
    const auto info = CrossPromoAttributionInfo::GetInfoFromCampaignUrl(
        "https://app.attrivo.link/com.game?a=1&b=2&a=3", "camp");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AppId, "com.game");
    EXPECT_EQ(info->Campaign, "camp");
    EXPECT_EQ(info->Params.at("a"), "3");
    EXPECT_EQ(info->Params.at("b"), "2");
    // Holds the profile's uniqueId as it is, not a hash of it, whatever the key suggests.
    EXPECT_EQ(info->Params.at("md5_android_id"), "android-7");
    // The cost is added to the same parameters as text with eight decimals.
    info->SetCampaignCost(0.5f);
    EXPECT_EQ(info->Params.at("af_cost_value"), "0.50000000");

    run->RunFor(0.5);
    bool attributed = false;
    // The callback captures a local by reference and has to run before the check below, which it
    // does: the result arrives during the call, with no frame in between.
    ZVCore::Umbrella::Attribution()->AttributeCrossPromoClick(
        *info, [&](bool ok, std::optional<std::string>) { attributed = ok; });
    EXPECT_TRUE(attributed);
    ZVCore::Umbrella::Attribution()->AttributeCrossPromoImpression(*info);
    // A click also opens the store, while an impression is just recorded, so each leads to a
    // different SDK call and neither is counted as the other.
    EXPECT_EQ(InstallAttribution::Calls("AttributeAndOpenStore").size(), 1u);
    EXPECT_EQ(InstallAttribution::Calls("RecordCrossPromoteImpression").size(), 1u);
}

} // namespace
} // namespace ZVAttribution
