// A whole ads area on virtual time: clean statics, a scratch data folder, the core (save data, use
// statistics, popup canvas, input blocking), a settings document the test writes, analytics, the ads
// manager with the clear-popup and blocker templates, and the scripted mediation SDK. Helpers read
// whether every "ad is on" state was released.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVAds/UI/ClearInterstitialPopUp.hpp"
#include "kit/ZVAds/UI/RewardAdBlocker.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "tests/support/CleanStatics.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZVAds::test {

using namespace ZVGameSettings::GameSettings;
using eng::sdk::MediationAdUnit;
using eng::sdk::MediationLoadScript;
using eng::sdk::MediationSdk;
using eng::sdk::MediationShowScript;

// Brings the managers up in dependency order around one virtual clock and takes them down again
// after each test. SetUp registers the core and analytics with the umbrella; a test then passes a
// document from MakeSettings to StartAds, which goes through UseSettings for game settings and
// audio before it creates the ads manager. From there the test moves time with RunUntil or RunFor.
// Ad events subscribed in SetUp feed m_balance, and ExpectReleased compares those counts with the
// showing flag and the input controller at the end.
inline constexpr std::int64_t START_MS = 1'700'000'000'000;

// A settings document with the mediation provider for every format and the given interstitial locations
// (any cool-down passes: no delays, every location may show).
inline std::shared_ptr<GameSettings> MakeSettings(std::vector<std::string> locations = {"before_results"}) {
    // The audio settings are written below without being created, so GameSettings has to supply
    // them itself; the ad parts are created here.
    auto settings = std::make_shared<GameSettings>();
    settings->adPlacementProviderWaterfall = std::make_shared<AdPlacementProviderWaterfall>();
    auto& waterfall = *settings->adPlacementProviderWaterfall;
    // One provider per format, so the front entry that InterstitialReady and RewardedReady look at
    // is the only one named.
    waterfall.interstitial = std::vector<std::string>{"Orvanta"};
    waterfall.reward = std::vector<std::string>{"Orvanta"};
    waterfall.banner = std::vector<std::string>{"Orvanta"};
    settings->audioSettings->enableMusic = true;
    settings->audioSettings->enableSFX = true;
    settings->adSettingsOrvanta = std::make_shared<AdSettingsOrvanta>();
    settings->adSettingsOrvanta->appKeyAndroid = "test-app-key";
    settings->adSettings = std::make_shared<AdSettings>();
    // The list must exist before the push_back below. With no locations it stays present but
    // empty, which differs from a document that has no list.
    settings->adSettings->interstitialLocationSettings.emplace();
    for (const std::string& location : locations) {
        auto entry = std::make_shared<InterstitialLocation>();
        entry->location = location;
        entry->canShow = true;
        settings->adSettings->interstitialLocationSettings->push_back(entry);
    }
    return settings;
}

// Hands out the same shared document on each request, so a change made in place reaches whoever
// holds that pointer.
class SettingsSource final : public ZVGameSettings::GameSettingsManager::IDelegate {
public:
    std::shared_ptr<GameSettings> document;
    std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
};

// Counts the core's ad events that input blocking and audio muting hear.
struct AdEventBalance {
    int started = 0;
    int shown = 0;
    int failed = 0;
    // Kept beside the counts because counts cannot tell which event came last: "shown" then
    // "started" balances at 1 and 1, yet ends with an ad still on.
    std::vector<std::string> order;
};

class AdsTest : public ::testing::Test {
protected:
    // One frame at 60 per second; five virtual seconds are about 300 frames.
    static constexpr double DT = 1.0 / 60.0;

    // Each manager gets plain pointers to earlier ones, so the order here is the order of
    // dependency. A fatal assertion skips the test body, but GoogleTest still calls TearDown.
    void SetUp() override {
        ASSERT_FALSE(m_scratch.Path().empty());
        // Set before the save data manager exists, so its files belong to this test's scratch
        // folder.
        eng::Folders::SetDataDir(m_scratch.Path());
        eng::EngineOptions options;
        // A fixed start and a zero offset keep every time-based result independent of the machine
        // that runs the test.
        options.epochMs = START_MS;
        options.utcOffsetSeconds = 0;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        m_saveData = std::make_unique<ZVCore::SaveDataManager>();
        ASSERT_TRUE(m_saveData->Initialise(nullptr));
        m_stats = std::make_unique<ZVCore::UseStatsManager>();
        // The statistics keep working on this save data, which is why TearDown releases them
        // before it.
        m_stats->Initialise(m_saveData.get());
        m_queue = std::make_unique<ZVCore::EventsQueue>();
        m_coreUI = std::make_unique<ZVCore::CoreUI>();
        m_network = std::make_unique<ZVCore::NetworkSettingsManager>();
        eng::Object& uiRoot = eng::Object::Create("CoreUIRoot");
        ZVCore::CoreUIInterface& ui = uiRoot.AddComponent<ZVCore::CoreUIInterface>();
        eng::Object& canvasParent = eng::Object::Create("UI");
        // The canvas is assigned before the interface is passed to the two Initialise calls below,
        // so both receive it complete.
        ui.m_canvas = eng::Object::Create("Canvas", &canvasParent).AddComponent<eng::Canvas>();
        m_coreUI->Initialise(&ui);
        m_network->Initialise(&ui);
        m_input = &eng::Object::Create("Input").AddComponent<ZVCore::ZVInputController>();
        m_input->Initialise(nullptr);
        // The umbrella gets plain pointers while the fixture keeps ownership. The null arguments
        // are areas these tests run without.
        ZVCore::Umbrella::InitialiseCoreUmbrella(m_saveData.get(), m_queue.get(), m_stats.get(), nullptr,
                                                 nullptr, m_coreUI.get(), m_network.get(), nullptr, m_input,
                                                 nullptr);
        m_analytics = std::make_unique<ZVAnalytics::Analytics::AnalyticsManager>();
        ZVCore::Umbrella::InitialiseAnalyticsUmbrella(m_analytics.get());
        // Subscribed before a test can call StartAds, so no ad event of the test escapes the
        // count.
        ZVCore::AdEvents::AdStartedShow.Subscribe([this] {
            ++m_balance.started;
            m_balance.order.push_back("started");
        });
        ZVCore::AdEvents::AdShown.Subscribe([this](const std::string&) {
            ++m_balance.shown;
            m_balance.order.push_back("shown");
        });
        ZVCore::AdEvents::AdFailedShow.Subscribe([this] {
            ++m_balance.failed;
            m_balance.order.push_back("failed");
        });
    }

    // Releases users before what they use: the ads object first, then audio and settings, the save
    // data after the statistics, and the engine last. The static preferences and folders are reset
    // once nothing of this test can write to them.
    void TearDown() override {
        // The handle is empty if the test never called StartAds. Destruction is immediate because
        // no further frame runs here.
        if (eng::Object* ads = m_adsObject.Get()) eng::DestroyImmediate(ads);
        m_audio.reset();
        m_gameSettings.reset();
        m_analytics.reset();
        m_stats.reset();
        // The check covers a SetUp that stopped before the save data was made.
        if (m_saveData) m_saveData->Save();
        m_saveData.reset();
        m_coreUI.reset();
        m_network.reset();
        m_queue.reset();
        m_engine.reset();
        eng::Preferences::Reset();
        eng::Folders::Reset();
    }

    // The settings area with `document`, then the ads manager built on it (templates optional).
    // The settings area serving `document`, taken once; tests change the document in place.
    void UseSettings(std::shared_ptr<GameSettings> document) {
        m_settingsSource.document = std::move(document);
        // A second call swaps the document in the source and stops here, so the settings and audio
        // managers are created and registered once per test.
        if (m_gameSettings) return;
        m_gameSettings = std::make_unique<ZVGameSettings::GameSettingsManager>();
        m_gameSettings->Initialise(&m_settingsSource);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(m_gameSettings.get());
        // Sound on: the mixer plays everything until an ad mutes it.
        m_audioInterface =
            &eng::Object::Create("AudioInterface").AddComponent<ZVAudio::Interface::AudioInterface>();
        // The content goes in before the manager is initialised with the interface, and the
        // channels are updated after that.
        ZVAudio::Interface::ApplyDefaultAudioContent(*m_audioInterface);
        m_audio = std::make_unique<ZVAudio::AudioManager>();
        m_audio->Initialise(m_audioInterface);
        m_audio->UpdateChannels();
    }
    // Gives an empty text until UseSettings has made the audio interface, so it can be called at
    // any point of a test.
    [[nodiscard]] std::string CurrentSnapshot() const {
        return m_audioInterface ? m_audioInterface->m_audioMixer->CurrentSnapshot().Name() : std::string();
    }

    // Manager can be a class derived from AdsManager; its address must convert, because it is
    // stored in m_ads. By default the clear popup has a template and the reward blocker has none.
    template <class Manager = ZVAds::AdsManager>
    Manager& StartAds(std::shared_ptr<GameSettings> document, bool clearPopup = true, bool blocker = false) {
        UseSettings(std::move(document));
        eng::Object& interfaceObject = eng::Object::Create("AdsInterface");
        m_adsInterface = &interfaceObject.AddComponent<ZVAds::AdsInterface>();
        // A template holds a factory that builds a new root with its component when it is run.
        // Both are set before Initialise receives the interface; a template that was not asked for
        // keeps its default value.
        if (clearPopup)
            m_adsInterface->m_prefabInterstitialClear =
                eng::Template("Ads/ClearInterstitial", []() -> eng::Object& {
                    eng::Object& root = eng::Object::Create("ClearInterstitial");
                    root.AddComponent<ZVAds::UI::ClearInterstitialPopUp>();
                    return root;
                });
        if (blocker)
            m_adsInterface->m_prefabRewardAdBlocker =
                eng::Template("Ads/RewardAdBlocker", []() -> eng::Object& {
                    eng::Object& root = eng::Object::Create("RewardAdBlocker");
                    root.AddComponent<ZVAds::UI::RewardAdBlocker>();
                    return root;
                });
        eng::Object& adsObject = eng::Object::Create(ZVAds::AdsManager::OBJECT_NAME);
        // TearDown destroys the object through this handle, which takes the manager component with
        // it.
        m_adsObject = adsObject;
        Manager& ads = adsObject.AddComponent<Manager>();
        // The one interface component fills four parameters, since it plays all four roles the
        // manager asks for.
        ads.Initialise(m_adsInterface, m_adsInterface, m_adsInterface, m_adsInterface, &m_xPromo);
        ZVCore::Umbrella::InitialiseAdsUmbrella(&ads);
        m_ads = &ads;
        return ads;
    }

    // Frames until the condition holds (virtual time; the cap only stops a broken test).
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30.0) {
        const double end = eng::Time::RealtimeSinceStartup() + maxSeconds;
        while (!done()) {
            if (eng::Time::RealtimeSinceStartup() > end) return false;
            m_engine->RunFrame(DT);
        }
        return true;
    }
    void RunFor(double seconds) { m_engine->RunFor(seconds, DT); }

    // Each step is checked before the next is used, so this answers false before StartAds or while
    // the waterfall has no provider. It asks the front provider alone.
    [[nodiscard]] bool InterstitialReady() const {
        return m_ads && m_ads->Interstitials()->Waterfall() &&
               !m_ads->Interstitials()->Waterfall()->GetListOfProviders().empty() &&
               m_ads->Interstitials()->Waterfall()->GetListOfProviders().front()->IsInterstitialReady();
    }
    // Guards in the same order as InterstitialReady, over the reward waterfall.
    [[nodiscard]] bool RewardedReady() const {
        return m_ads && m_ads->RewardVideos()->Waterfall() &&
               !m_ads->RewardVideos()->Waterfall()->GetListOfProviders().empty() &&
               m_ads->RewardVideos()->Waterfall()->GetListOfProviders().front()->IsRewardedVideoAvailable("");
    }

    // Nothing of a full-screen ad is left on: the flag, input blocking, muted audio (as many releases as
    // starts, the last event a release).
    void ExpectReleased() const {
        EXPECT_FALSE(ZVCore::AdShowingFlag::IsShowing());
        EXPECT_FALSE(m_input->IsInterstitialShowing());
        // At most, not equal: duplicated callbacks may release twice for one start (1 against 2),
        // and a show can fail before it starts (0 against 1). Both are fine; a start without a
        // release is not.
        EXPECT_LE(m_balance.started, m_balance.shown + m_balance.failed);
        // A test in which no ad event came has nothing to release, and back() must not be called
        // on an empty list.
        if (!m_balance.order.empty()) {
            EXPECT_NE(m_balance.order.back(), "started");
        }
    }
    // Counts the entries of one type over the whole timeline, so a test that needs a difference
    // must take the number before and after.
    [[nodiscard]] int TimelineEntries(ZVCore::TimeEventType type) const {
        int count = 0;
        for (const auto& event : m_stats->GetEventsTimeline())
            count += event.type == type ? 1 : 0;
        return count;
    }

    // Declared first, so it is constructed before every other member and destroyed after them; the
    // statics are clean by the time the managers are made.
    eng::test::CleanStaticsOnReferencePhone m_clean;
    eng::test::ScratchDir m_scratch{"zv-ads"};
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<ZVCore::SaveDataManager> m_saveData;
    std::unique_ptr<ZVCore::UseStatsManager> m_stats;
    std::unique_ptr<ZVCore::EventsQueue> m_queue;
    std::unique_ptr<ZVCore::CoreUI> m_coreUI;
    std::unique_ptr<ZVCore::NetworkSettingsManager> m_network;
    // Belongs to the object made in SetUp; the fixture uses it but does not delete it.
    ZVCore::ZVInputController* m_input = nullptr;
    std::unique_ptr<ZVAnalytics::Analytics::AnalyticsManager> m_analytics;
    // The settings manager is given this member's address, so it is declared ahead of the manager
    // and outlives it.
    SettingsSource m_settingsSource;
    std::unique_ptr<ZVGameSettings::GameSettingsManager> m_gameSettings;
    ZVAudio::Interface::AudioInterface* m_audioInterface = nullptr;
    std::unique_ptr<ZVAudio::AudioManager> m_audio;
    // Passed by address to the ads manager, which TearDown destroys while this member still
    // exists.
    ZVAds::XPromoAdSource m_xPromo;
    ZVAds::AdsInterface* m_adsInterface = nullptr;
    eng::Handle<eng::Object> m_adsObject;
    ZVAds::AdsManager* m_ads = nullptr;
    AdEventBalance m_balance;
};

} // namespace ZVAds::test
