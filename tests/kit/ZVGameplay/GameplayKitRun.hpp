// One start of the app for the gameplay kit's meta-game tests: virtual time at a given device epoch, save
// data with the gameplay kit's bucket in a store that outlives the run (the next run finds what this one
// saved), use statistics, a popup canvas, a settings document the test writes, the local wallet, and on
// request the ads area over the scripted mediation SDK with a rewarded video loaded.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVAds/AdSystemRewardVideos.hpp"
#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVAds/AdsProviderWaterfall.hpp"
#include "kit/ZVAds/XPromoAdSource.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/UI/PopUpInfo.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameSettings/GameSettings/AdProviderSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameplay/State/BucketGameplaySubmodule.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ZVGameplay::test {

using Settings = ZVGameSettings::GameSettings::GameSettings;

// Members are built in declaration order and destroyed in reverse, and this class relies on it:
// the statics are reset first, then the engine starts, then the managers that run on it. The
// public and private sections alternate only so that this order holds while `engine`, `useStats`
// and `bank` stay open to tests.
class GameplayKitRun {
public:
    static constexpr double DT = 1.0 / 60.0;
    // A fixed default in milliseconds, so a run given no epoch starts at the same device time on
    // each execution; a test that needs a later day passes this plus whole days of 86'400'000.
    static constexpr std::int64_t EPOCH_MS = 1'700'000'000'000;

    // Each manager is initialised before it is handed to the next one or published through the
    // umbrella: save data before the use statistics, the UI before the network manager, the
    // settings and the bank before their own umbrella calls. The umbrella receives raw pointers to
    // members, so they hold only while this object lives.
    GameplayKitRun(eng::KeyValueStore& store, std::shared_ptr<Settings> document,
                   std::int64_t epochMs = EPOCH_MS)
        : engine(Options(epochMs)), m_saveData(store) {
        // An EXPECT rather than an ASSERT, because an ASSERT returns from the function and cannot
        // be used in a constructor; a failure is reported and the set-up carries on.
        EXPECT_TRUE(m_saveData.Initialise(&m_buckets));
        useStats.Initialise(&m_saveData);
        eng::Object& uiRoot = eng::Object::Create("CoreUIRoot");
        ZVCore::CoreUIInterface& ui = uiRoot.AddComponent<ZVCore::CoreUIInterface>();
        eng::Object& canvasParent = eng::Object::Create("UI");
        ui.m_canvas = eng::Object::Create("Canvas", &canvasParent).AddComponent<eng::Canvas>();
        // The popup prefab is a builder function, so no prefab asset has to be registered for it;
        // what it builds is a root object with nothing but the PopUpInfo component.
        ui.m_prefabInfoPopUp = eng::Template("Popups/PopUpInfo", []() -> eng::Object& {
            eng::Object& root = eng::Object::Create("PopUpInfo");
            root.AddComponent<ZVCore::PopUpInfo>();
            return root;
        });
        m_coreUI.Initialise(&ui);
        m_network.Initialise(&ui);
        // The null arguments are areas this run does not provide. The ads area is also absent here
        // and arrives only with StartAds.
        ZVCore::Umbrella::InitialiseCoreUmbrella(&m_saveData, &m_queue, &useStats, nullptr, nullptr,
                                                 &m_coreUI, &m_network, nullptr, nullptr, nullptr);
        // A null document becomes a default one, so Document() can always be dereferenced. It is
        // set before Initialise because the source would otherwise answer GetGameSettings with
        // null.
        m_source.document = document ? std::move(document) : std::make_shared<Settings>();
        m_settings.Initialise(&m_source);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
        bank.InitialiseBank(nullptr);
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, &bank);
    }
    // As the app quits: the buckets are written; then the areas go before the objects do.
    ~GameplayKitRun() {
        m_saveData.Save();
        // A destructor body finishes before any member is destroyed, so the statics are cleared
        // while the engine and the managers they may point to still exist.
        eng::ResetAllStatics();
    }
    // The umbrella keeps the addresses of this object's members, so a copy would not be the run
    // that is published. Deleting the copy operations also leaves the class without move
    // operations.
    GameplayKitRun(const GameplayKitRun&) = delete;
    GameplayKitRun& operator=(const GameplayKitRun&) = delete;

    [[nodiscard]] Settings& Document() const { return *m_source.document; }
    [[nodiscard]] std::int64_t Money() { return bank.FetchCurrentMoney({}); }

    // The ads area with the mediation provider for rewarded videos; runs until one is loaded (or for a
    // second when none is expected).
    void StartAds(bool expectLoaded = true) {
        // The waterfall and the provider settings are written into the shared document before the
        // manager is initialised, so that they are already there when it starts. Any waterfall the
        // test had set is replaced.
        Settings& document = Document();
        document.adPlacementProviderWaterfall =
            std::make_shared<ZVGameSettings::GameSettings::AdPlacementProviderWaterfall>();
        document.adPlacementProviderWaterfall->reward = std::vector<std::string>{"Orvanta"};
        document.adSettingsOrvanta = std::make_shared<ZVGameSettings::GameSettings::AdSettingsOrvanta>();
        document.adSettingsOrvanta->appKeyAndroid = "test-app-key";
        eng::Object& interfaceObject = eng::Object::Create("AdsInterface");
        ZVAds::AdsInterface& adsInterface = interfaceObject.AddComponent<ZVAds::AdsInterface>();
        ZVAds::AdsManager& ads =
            eng::Object::Create(ZVAds::AdsManager::OBJECT_NAME).AddComponent<ZVAds::AdsManager>();
        // One AdsInterface component fills all four interface parameters.
        ads.Initialise(&adsInterface, &adsInterface, &adsInterface, &adsInterface, &m_xPromo);
        ZVCore::Umbrella::InitialiseAdsUmbrella(&ads);
        m_ads = &ads;
        if (expectLoaded)
            EXPECT_TRUE(RunUntil([this] { return RewardedReady(); }));
        else
            RunFor(1.0);
    }
    // Each test guards the one after it: no manager before StartAds, then no waterfall, then an
    // empty provider list, on which front() would be undefined. Only the first provider is asked,
    // which is enough because StartAds lists just one.
    [[nodiscard]] bool RewardedReady() const {
        return m_ads && m_ads->RewardVideos()->Waterfall() &&
               !m_ads->RewardVideos()->Waterfall()->GetListOfProviders().empty() &&
               m_ads->RewardVideos()->Waterfall()->GetListOfProviders().front()->IsRewardedVideoAvailable("");
    }
    // How the next rewarded video ends.
    static void ScriptRewarded(const std::function<void(eng::sdk::MediationShowScript&)>& edit) {
        // Starts from a default script, so `edit` changes only the fields it cares about and a
        // null `edit` keeps the defaults.
        eng::sdk::MediationShowScript script;
        if (edit) edit(script);
        eng::sdk::MediationSdk::ScriptShow(eng::sdk::MediationAdUnit::RewardedVideo, script);
    }

    // The condition is checked before the first frame, so one that already holds runs none. The
    // limit is measured on the engine's clock, not the machine's, and can be passed by up to one
    // frame before the loop gives up.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 30.0) {
        const double end = eng::Time::RealtimeSinceStartup() + maxSeconds;
        while (!done()) {
            if (eng::Time::RealtimeSinceStartup() > end) return false;
            engine.RunFrame(DT);
        }
        return true;
    }
    void RunFor(double seconds) { engine.RunFor(seconds, DT); }

private:
    static eng::EngineOptions Options(std::int64_t epochMs) {
        eng::EngineOptions options;
        options.epochMs = epochMs;
        // With no offset local time equals UTC, so where a day begins depends on `epochMs` alone.
        options.utcOffsetSeconds = 0;
        return options;
    }
    struct Buckets final : ZVCore::SaveDataManager::IDelegate {
        void CreateProjectBuckets(std::vector<std::unique_ptr<ZVCore::BucketBase>>& buckets) override {
            buckets.push_back(std::make_unique<BucketGameplaySubmodule>());
        }
    };
    // Hands out the same shared document that Document() returns, so a test's edits reach it
    // without a copy in between.
    struct Source final : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<Settings> document;
        std::shared_ptr<Settings> GetGameSettings() override { return document; }
    };
    // Templates too: a test registers the ones it needs.
    struct Statics {
        Statics() {
            eng::ResetAllStatics();
            eng::Templates::Reset();
        }
    } m_statics;

public:
    eng::Engine engine;

private:
    Buckets m_buckets;
    ZVCore::SaveDataManager m_saveData;

public:
    ZVCore::UseStatsManager useStats;

private:
    ZVCore::EventsQueue m_queue;
    ZVCore::CoreUI m_coreUI;
    ZVCore::NetworkSettingsManager m_network;
    Source m_source;
    ZVGameSettings::GameSettingsManager m_settings;
    ZVAds::XPromoAdSource m_xPromo;
    // Not owned: the component belongs to the object created in StartAds. Null until then, which
    // RewardedReady reads as not ready.
    ZVAds::AdsManager* m_ads = nullptr;

public:
    ZVGameCore::LocalBank bank;
};

} // namespace ZVGameplay::test
