// One run of privacy consent for tests: an engine on virtual time with a popup canvas, the start-up popup
// queue, save data and use statistics in a scratch folder, the device settings, a settings document
// whose consent section the test sets, the backend client signed in at the test backend (which receives
// the consent uploads), and the consent manager with its configuring component and popup template.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/ConsentForm.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGDPR/GDPREvents.hpp"
#include "kit/ZVGDPR/GDPRInterface.hpp"
#include "kit/ZVGDPR/GDPRManager.hpp"
#include "kit/ZVGDPR/PopUpGDPR.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestBackend.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZVGDPR::test {

// Reaches the consent data only when withData is set.
inline constexpr const char* VERSION = "2.1";
inline constexpr const char* TRACKING_ID = "38400000-8cf0-11bd-b23e-10b96e40000d";
inline constexpr const char* LIMITED_ID = "00000000-0000-0000-0000-000000000000";

// Read once, while ConsentRun is being constructed; later changes to a setup have no effect. To
// alter the consent section during a run, edit the object returned by Document().
struct ConsentSetup {
    std::string country = "DE";
    bool enabled = true;
    bool useForm = false;
    bool allowNoConsent = true;
    int bootsRequired = 0;
    std::string advertisingId = TRACKING_ID;
    // When false, the interface component gets no consent data but still gets its popup template.
    bool withData = true;
};

// Must stay at the address where it was built: the umbrella, the event subscription and the popup
// template keep pointers to it or its members. Members are declared in dependency order, since
// construction follows that order and destruction reverses it.
class ConsentRun {
public:
    // Virtual seconds per frame, so 30 frames make one second of engine time however long they
    // really take.
    static constexpr double DT = 1.0 / 30.0;

    ConsentRun(const std::string& dataDir, const eng::test::TestBackend* backend, const ConsentSetup& setup)
        : m_statics(dataDir, setup.country) {
        // Without a backend the base URL and certificate file are left alone. With one, both are
        // set before the server client is initialised further down.
        if (backend) {
            ZVServer::Server::ServerEnvironment::SetLiveBaseURL(backend->BaseUrl());
            HTTP::WebClient::Current()->SetCaFile(backend->CaFile());
        }
        eng::Object& uiRoot = eng::Object::Create("CoreUIRoot");
        ZVCore::CoreUIInterface& ui = uiRoot.AddComponent<ZVCore::CoreUIInterface>();
        eng::Object& canvasParent = eng::Object::Create("UI");
        ui.m_canvas = eng::Object::Create("Canvas", &canvasParent).AddComponent<eng::Canvas>();
        coreUI.Initialise(&ui);
        // A constructor cannot use gtest's ASSERT macros, because they return from the function; a
        // failure here is recorded and the set-up carries on. Use statistics take the save data,
        // so they follow it.
        EXPECT_TRUE(saveData.Initialise(nullptr));
        useStats.Initialise(&saveData);
        device = &eng::Object::Create(ZVCore::DeviceSettingsManager::OBJECT_NAME)
                      .AddComponent<ZVCore::DeviceSettingsManager>();
        // Services that consent runs do without are passed as null.
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, &queue, &useStats, device, nullptr, &coreUI,
                                                 nullptr, nullptr, nullptr, nullptr);
        server.Initialise(nullptr);
        ZVCore::Umbrella::InitialiseServerUmbrella(&server, nullptr, nullptr);

        // The settings manager gets the document through the delegate, which hands out this same
        // shared object rather than a copy.
        m_settings.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        auto& gdpr = *m_settings.document->gdpr;
        gdpr.enabled = setup.enabled;
        gdpr.enableCmpGDPR = setup.useForm;
        gdpr.allowNoConsent = setup.allowNoConsent;
        gdpr.bootsRequired = setup.bootsRequired;
        gdpr.privacyPolicyLink = "https://example.invalid/privacy";
        settings.Initialise(&m_settings);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&settings);

        eng::Object& interfaceObject = eng::Object::Create("GDPRInterface");
        gdprInterface = &interfaceObject.AddComponent<GDPRInterface>();
        if (setup.withData) {
            auto data = std::make_shared<GDPRData>();
            data->version = VERSION;
            data->titleKey = "GDPR.Title";
            // One body carries a link and the other has empty link fields, so both cases are
            // available to the popup.
            data->bodyLinks = {{"GDPR.Body1", "GDPR.BodyNoTracking", "GDPR.Link1", "l1"},
                               {"GDPR.Body2", "GDPR.BodyNoTracking", "", ""}};
            data->revokeConsentAndroidKey = "GDPR.AndroidRevoke";
            gdprInterface->m_gdprData = data;
        }
        // The template calls back into this run to build the popup from code, which is how
        // shownPopup comes to be filled.
        gdprInterface->m_prefabGDPR =
            eng::Template("Popups/PopUpGDPR", [this]() -> eng::Object& { return BuildPopup(); });

        // The advertising id and the recorder below come before manager.Initialise, so the manager
        // starts with the id known and an event sent during its initialisation is still recorded.
        device->Settings().SetAdvertisingInfo(setup.advertisingId, true);
        GDPREvents::GDPRCanTrackEvent.Subscribe(
            this, "record", [this](bool canTrack) { canTrackEvents.push_back(canTrack); });
        manager.Initialise(gdprInterface, device);
        ZVCore::Umbrella::InitialiseGDPRUmbrella(&manager);
        // The next start-up popup: it runs once consent let the queue go.
        (void)queue.Subscribe(ZVCore::EventsQueue::Event(this, "next", [this] { nextPopupRan = true; }),
                              ZVCore::EventsQueue::PRIORITY_NOTIFICATION_PERMISSION);
    }

    // Runs before any member is destroyed, so the recorder can no longer write to canTrackEvents
    // once that vector is gone.
    ~ConsentRun() { GDPREvents::GDPRCanTrackEvent.Clear(); }

    // Registers a player at the backend and copies its id and key straight into the client, with
    // no sign-in request. Pass the backend the run was constructed with, or the client will
    // address a different one.
    void SignIn(eng::test::TestBackend& backend, const std::string& playerId = "p-consent") {
        const eng::test::TestBackendPlayer player = backend.AddPlayer(playerId);
        server.GetAuthPlayer().authPlayerId = player.id;
        server.GetAuthPlayer().authCreationKey = player.creationKey;
    }

    void FinishSplash() { ZVCore::CoreEvents::SendOnSplashScreenCompleted(true); }

    // Returns -1 when nothing is stored under that consent id, which keeps "never answered" apart
    // from a stored 0.
    [[nodiscard]] int Saved(std::string_view consentId) const {
        return ZVCore::Umbrella::Core()->GetInt("agreed_", -1, consentId);
    }
    [[nodiscard]] std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> Document() const {
        return m_settings.document;
    }

    // Frames until the condition holds; the real-time cap leaves a loaded machine's loopback TLS room.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        // The condition is tested before the clock, so one that already holds runs no frame. The
        // limit is real time, whereas frames advance virtual time: with at least 1 ms of sleep per
        // frame, the default 30 s allows at most about 30,000 frames, or 1,000 virtual seconds.
        // The sleep also gives network threads a chance to work.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit) return false;
            engine.RunFrame(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Advances virtual time without sleeping, which suits timers; for a network reply use
    // RunUntil.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(DT);
    }

private:
    // Assembles the object tree and wires each field of the popup by hand. All parts hang below
    // the root, with the OK label below its button.
    eng::Object& BuildPopup() {
        eng::Object& root = eng::Object::Create("PopUpGDPR");
        PopUpGDPR& popup = root.AddComponent<PopUpGDPR>();
        const auto text = [&root](const char* name) -> eng::UIText& {
            return eng::Object::Create(name, &root).AddComponent<eng::UIText>();
        };
        popup.m_title = text("Title");
        popup.m_body = text("Body");
        popup.m_link = text("Link");
        // The link is a text and a button on the same object, so a test can press it.
        popup.m_link.Get()->Owner().AddComponent<eng::UIButton>();
        popup.m_footer = text("Footer");
        popup.m_textGroup = eng::Object::Create("Texts", &root);
        popup.m_tick = eng::Object::Create("Tick", &root);
        eng::Object& ok = eng::Object::Create("Ok", &root);
        popup.m_ok = ok.AddComponent<eng::UIButton>();
        popup.m_textOk = eng::Object::Create("OkLabel", &ok).AddComponent<eng::UIText>();
        popup.m_acceptGroup = eng::Object::Create("Accept", &root);
        popup.m_revokeGroup = eng::Object::Create("Revoke", &root);
        popup.m_noThanks = eng::Object::Create("NoThanks", &root);
        // Each build overwrites this handle, so it refers to the most recently built popup.
        shownPopup = popup;
        return root;
    }

    struct SettingsDelegate : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    };

    // Puts process-wide state in order around a run. As the first member it is constructed before
    // the engine and save data, which therefore start with the scratch folder and device profile
    // in place, and it is destroyed after them.
    struct Statics {
        Statics(const std::string& dataDir, const std::string& country) {
            // Clears whatever an earlier run in the same process left behind before new values are
            // set.
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dataDir);
            eng::Device::SetProfile(eng::DeviceProfile{});
            // Edits a default profile, so country and reachability are the only values that differ
            // from the defaults.
            eng::Device::Edit([&country](eng::DeviceProfile& profile) {
                profile.country = country;
                profile.reachability = eng::Reachability::LocalNetwork;
            });
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    } m_statics;

public:
    eng::Engine engine;
    ZVCore::EventsQueue queue;
    ZVCore::CoreUI coreUI;
    ZVCore::SaveDataManager saveData;
    ZVCore::UseStatsManager useStats;
    // Points to a component on an engine object; this class does not delete it.
    ZVCore::DeviceSettingsManager* device = nullptr;
    ZVServer::Server::Server server;

private:
    // Declared ahead of settings, which is given its address, so the delegate outlives the manager
    // that uses it.
    SettingsDelegate m_settings;

public:
    ZVGameSettings::GameSettingsManager settings;
    GDPRInterface* gdprInterface = nullptr;
    eng::Handle<PopUpGDPR> shownPopup;
    // Holds the tracking answers in the order they were sent, so tests can check repeats as well
    // as the latest value.
    std::vector<bool> canTrackEvents;
    bool nextPopupRan = false;
    // Declared last and so destroyed first, while the settings, server, save data and engine still
    // exist.
    GDPRManager manager;
};

} // namespace ZVGDPR::test
