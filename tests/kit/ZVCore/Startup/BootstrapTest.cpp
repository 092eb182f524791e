#include "tests/kit/ZVCore/SaveData/SaveDataTestSupport.hpp"
#include "tests/kit/ZVCore/Startup/StartupTestScene.hpp"

#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/storage/Preferences.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZVCore::test {
namespace {

// The step name a start-up line starts with ("InitAds: advertising ..." -> "InitAds").
std::vector<std::string> StepNames(const std::vector<std::string>& lines) {
    std::vector<std::string> steps;
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(':');
        if (line.starts_with("Init") || line.starts_with("Set")) steps.push_back(line.substr(0, colon));
    }
    return steps;
}

const std::vector<std::string> STEPS_BEFORE_INPUT = {
    "InitNTPTime",
    "InitGeovia",
    "InitDebugger",
    "InitEventsQueue",
    "InitSaveData",
    "InitAppDelegateLoudspeaker",
    "InitDeviceSettingsManager",
    "InitCoreUI",
};
const std::vector<std::string> STEPS_AFTER_INPUT = {
    "InitNetworkManager",
    "InitIDFAManager",
    "InitWebResourcesManager",
    "InitLocalPushNotificationManager",
    "InitialiseCoreUmbrella",
    "SetExistingTrackingEnabled",
    "InitGameCore",
    "InitServer",
    "InitGameSettings",
    "InitAnalytics",
    "InitGDPR",
    "InitAttribution",
    "InitLocalisation",
    "InitLocalPushNotification",
    "InitSplash",
    "InitAds",
    "InitCrossPromotion",
    "InitAppDelegateLoudspeaker",
    "InitMarket",
    "InitRating",
    "InitAudio",
    "InitHaptics",
    "InitCirclet",
    "InitSentrix",
    "SetCrossLinks",
    "InitSceneExecutionOrder",
};

template <class T> int CountOf() {
    return static_cast<int>(eng::Object::FindAllOfType<T>(true).size());
}

class BootstrapTest : public StartupTest {
protected:
    // Builds the boot objects and lets `edit` change the start-up's fields before it runs.
    template <class Edit> void BootEdited(Edit edit) {
        eng::CreationBatch batch;
        BuildBootObjects(BootOptions{});
        eng::Object* root = eng::Object::Find("Bootstrap");
        edit(*root, *root->GetComponent<Bootstrap>());
    }
};

// Notes its object's name when it first comes up.
class ActivationRecorder final : public eng::Component {
public:
    std::vector<std::string>* m_out = nullptr;

protected:
    void OnEnable() override { m_out->push_back(Owner().Name()); }
};

// ---- the start-up sequence ----

struct SequenceCase {
    const char* name;
    bool input;
};

class BootstrapSequence : public BootstrapTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(BootstrapSequence, BuildsEveryModuleOnceInOrder) {
    const SequenceCase& row = GetParam();
    // The scene objects the last step activates record the order they come up in.
    std::vector<std::string> activated;
    const eng::LogCapture log;
    BootOptions options;
    options.input = row.input;
    options.orderedObjects = 3;
    {
        eng::CreationBatch batch;
        BuildBootObjects(options);
        for (eng::Object* root : eng::Object::Roots()) {
            if (root->Name().starts_with("Ordered"))
                root->AddComponent<ActivationRecorder>().m_out = &activated;
        }
    }

    std::vector<std::string> expected = STEPS_BEFORE_INPUT;
    if (row.input) expected.push_back("InitInput");
    expected.insert(expected.end(), STEPS_AFTER_INPUT.begin(), STEPS_AFTER_INPUT.end());
    EXPECT_EQ(StepNames(Lines(log, Bootstrap::LOG_CATEGORY)), expected);
    EXPECT_EQ(activated, (std::vector<std::string>{"Ordered0", "Ordered1", "Ordered2"}));

    // Every facade area is registered.
    EXPECT_NE(Umbrella::Core(), nullptr);
    EXPECT_NE(Umbrella::GameCore(), nullptr);
    EXPECT_NE(Umbrella::Server(), nullptr);
    EXPECT_NE(Umbrella::GameSettings(), nullptr);
    EXPECT_NE(Umbrella::Analytics(), nullptr);
    EXPECT_NE(Umbrella::GDPR(), nullptr);
    EXPECT_NE(Umbrella::Attribution(), nullptr);
    EXPECT_NE(Umbrella::Localisation(), nullptr);
    EXPECT_NE(Umbrella::Ads(), nullptr);
    EXPECT_NE(Umbrella::CrossPromotion(), nullptr);
    EXPECT_NE(Umbrella::Market(), nullptr);
    EXPECT_NE(Umbrella::Rating(), nullptr);
    EXPECT_NE(Umbrella::Audio(), nullptr);
    EXPECT_NE(Umbrella::Haptics(), nullptr);

    // Component managers live on persistent objects of their own; the bridge twice.
    Bootstrap* bootstrap = Bootstrap::Instance();
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_TRUE(bootstrap->Owner().IsPersistent());
    EXPECT_EQ(CountOf<AppDelegateLoudspeaker>(), 2);
    EXPECT_EQ(CountOf<DeviceSettingsManager>(), 1);
    EXPECT_EQ(CountOf<ZVAds::AdsManager>(), 1);
    EXPECT_EQ(CountOf<ZVHaptics::Haptics::HapticsManager>(), 1);
    EXPECT_EQ(CountOf<ZVInputController>(), row.input ? 1 : 0);
    for (const char* name : {"AppDelegateLoudspeaker", "DeviceSettingsManager", "AdsManager", "Haptics"}) {
        const eng::Object* object = eng::Object::Find(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsPersistent()) << name;
    }
    // The second bridge replaced the first as the kept reference.
    const std::vector<AppDelegateLoudspeaker*> bridges = eng::Object::FindAllOfType<AppDelegateLoudspeaker>();
    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bootstrap->GetAppDelegateLoudspeaker(), bridges.back());
}

INSTANTIATE_TEST_SUITE_P(Startup, BootstrapSequence,
                         ::testing::Values(SequenceCase{"WithInput", true},
                                           SequenceCase{"WithoutInput", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, ASecondBootstrapRemovesItsObjectAndBuildsNothing) {
    Bootstrap& first = Boot();
    Frame();
    const eng::LogCapture log;

    // The first scene loaded again next to the running one brings a second copy.
    ASSERT_TRUE(eng::SceneManager::Get().LoadSceneAdditive(BOOT_SCENE));
    Frame();

    EXPECT_EQ(Bootstrap::Instance(), &first);
    EXPECT_EQ(CountOf<Bootstrap>(), 1);
    EXPECT_TRUE(StepNames(Lines(log, Bootstrap::LOG_CATEGORY)).empty());
    EXPECT_EQ(CountOf<ZVAds::AdsManager>(), 1);
    EXPECT_EQ(CountOf<AppDelegateLoudspeaker>(), 2);
    EXPECT_EQ(CountOf<DeviceSettingsManager>(), 1);
    // Its whole object went, the interface children with it.
    EXPECT_EQ(CountOf<SplashScreenInterface>(), 1);
    EXPECT_EQ(CountOf<EmptySaveDataInterface>(), 1);
}

TEST_F(BootstrapTest, WithoutSplashCompletionIsAnnouncedAtOnceBeforeTheLaterModules) {
    struct Seen {
        bool shown = true;
        bool queueExisted = false;
        std::vector<bool> laterAreas;
    };
    std::optional<Seen> seen;
    CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool shown) {
        Seen now;
        now.shown = shown;
        now.queueExisted = Umbrella::Core() && Umbrella::Core()->EventsQueue();
        now.laterAreas = {Umbrella::Ads() != nullptr,    Umbrella::CrossPromotion() != nullptr,
                          Umbrella::Market() != nullptr, Umbrella::Rating() != nullptr,
                          Umbrella::Audio() != nullptr,  Umbrella::Haptics() != nullptr};
        seen = now;
    });
    BootOptions options;
    options.splash = false;
    Bootstrap& bootstrap = Boot(options);

    ASSERT_TRUE(seen.has_value()) << "announced during start-up";
    EXPECT_FALSE(seen->shown);
    EXPECT_TRUE(seen->queueExisted);
    EXPECT_EQ(seen->laterAreas, std::vector<bool>(6, false));
    EXPECT_TRUE(bootstrap.GetEventsQueue()->IsQueueActive());
}

// Two game buckets that claim the same data key.
class ConflictingSaveDataInterface final : public SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<TestBucket>("bucket_a", std::vector<std::string>{"shared_key"}));
        buckets.push_back(std::make_unique<TestBucket>("bucket_b", std::vector<std::string>{"shared_key"}));
    }
};

TEST_F(BootstrapTest, ABrokenBucketConfigurationIsReportedAndStartUpGoesOn) {
    const eng::LogCapture log;
    BootEdited([](eng::Object& root, Bootstrap& bootstrap) {
        bootstrap.m_saveDataInterface =
            eng::Handle<SaveDataInterface>(root.AddComponent<ConflictingSaveDataInterface>());
    });
    EXPECT_TRUE(log.Contains("save data configuration", eng::LogLevel::Error));
    EXPECT_EQ(StepNames(Lines(log, Bootstrap::LOG_CATEGORY)).back(), "InitSceneExecutionOrder");
    EXPECT_NE(Umbrella::Haptics(), nullptr);
}

TEST_F(BootstrapTest, WithoutTheGameCoreInterfaceTheLocalWalletIsUsed) {
    const eng::LogCapture log;
    BootEdited([](eng::Object&, Bootstrap& bootstrap) { bootstrap.m_gameCoreInterface = nullptr; });
    ASSERT_NE(Bootstrap::Instance(), nullptr);
    EXPECT_NE(dynamic_cast<ZVGameCore::LocalBank*>(Bootstrap::Instance()->GetBank()), nullptr);
    EXPECT_TRUE(log.Contains("no game-core interface", eng::LogLevel::Error));
    EXPECT_EQ(StepNames(Lines(log, Bootstrap::LOG_CATEGORY)).back(), "InitSceneExecutionOrder");
}

// ---- pause and quit ----

// The fan-out lines and the two pause events in the order they happened.
class FanOutRecorder {
public:
    FanOutRecorder() {
        CoreEvents::highPriorityOnApplicationPause.Subscribe(this, "record", [this](bool p) {
            m_events.push_back(std::string("high pause event(") + (p ? "true" : "false") + ")");
        });
        CoreEvents::lowPriorityOnApplicationPause.Subscribe(this, "record", [this](bool p) {
            m_events.push_back(std::string("low pause event(") + (p ? "true" : "false") + ")");
        });
        CoreEvents::highPriorityOnApplicationQuit.Subscribe(
            this, "record", [this] { m_events.push_back("high quit event"); });
        CoreEvents::lowPriorityOnApplicationQuit.Subscribe(this, "record",
                                                           [this] { m_events.push_back("low quit event"); });
        m_previous =
            eng::SetLogSink([this](eng::LogLevel, std::string_view category, std::string_view message) {
                if (category == Bootstrap::LOG_CATEGORY &&
                    (message.starts_with("pause(") || message.starts_with("quit:")))
                    m_events.emplace_back(message);
            });
        m_previousLevel = eng::MinLogLevel();
        eng::SetMinLogLevel(eng::LogLevel::Debug);
    }
    ~FanOutRecorder() {
        eng::SetLogSink(std::move(m_previous));
        eng::SetMinLogLevel(m_previousLevel);
        for (auto* event :
             {&CoreEvents::highPriorityOnApplicationQuit, &CoreEvents::lowPriorityOnApplicationQuit})
            event->Unsubscribe(eng::EventToken(this, "record"));
        for (auto* event :
             {&CoreEvents::highPriorityOnApplicationPause, &CoreEvents::lowPriorityOnApplicationPause})
            event->Unsubscribe(eng::EventToken(this, "record"));
    }
    FanOutRecorder(const FanOutRecorder&) = delete;
    FanOutRecorder& operator=(const FanOutRecorder&) = delete;

    [[nodiscard]] std::vector<std::string> Take() { return std::exchange(m_events, {}); }

private:
    std::vector<std::string> m_events;
    eng::LogSink m_previous;
    eng::LogLevel m_previousLevel = eng::LogLevel::Warning;
};

std::vector<std::string> PauseFanOut(bool paused, bool withAds) {
    const std::string p = paused ? "pause(true): " : "pause(false): ";
    const std::string flag = paused ? "(true)" : "(false)";
    std::vector<std::string> steps = {
        p + "LocalPushNotification.DoOnApplicationPause",
        p + "XPromoManager.DoOnApplicationFocus",
        p + "AnalyticsManager.AppSuspendHasBegun",
        p + "CoreEvents.SendHighPriorityOnApplicationPauseEvent",
        "high pause event" + flag,
        p + "UseStatsManager.DoOnApplicationPause",
        p + "ProgressManager.DoOnApplicationPause",
        p + "AttributionManager.DoOnApplicationPause",
        p + "AnalyticsManager.DoOnApplicationPause",
        p + "SaveDataManager.DoOnApplicationPause",
    };
    if (withAds) steps.push_back(p + "AdsManager.DoOnApplicationPause");
    for (const char* step : {"GameSettingsManager.DoOnApplicationPause", "GDPRManager.DoOnApplicationPause",
                             "Server.DoOnApplicationPause", "CircletManager.DoOnApplicationPause",
                             "SentrixManager.DoOnApplicationPause"})
        steps.push_back(p + step);
    if (!paused) steps.push_back(p + "UseStatsManager.CheckSessionIDChanged");
    steps.push_back(p + "CoreEvents.SendLowPriorityOnApplicationPauseEvent");
    steps.push_back("low pause event" + flag);
    return steps;
}

const std::vector<std::string> QUIT_FAN_OUT = {
    "quit: AnalyticsManager.AppSuspendHasBegun",
    "quit: NTPServerTimeManager.DoOnApplicationQuit",
    "quit: CoreEvents.SendHighPriorityOnApplicationQuitEvent",
    "high quit event",
    "quit: SaveDataManager.DoOnApplicationQuit",
    "quit: AnalyticsManager.DoOnApplicationQuit",
    "quit: Server.DoOnApplicationQuit",
    "quit: BaseBank.Dispose",
    "quit: CoreEvents.SendLowPriorityOnApplicationQuitEvent",
    "low quit event",
};

struct PauseCase {
    const char* name;
    std::function<void(eng::Engine&)> post;
    bool removeAdsObject;
    std::vector<std::string> expected;
};

class BootstrapPause : public BootstrapTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(BootstrapPause, FocusDrivesThePauseFanOutInOrder) {
    const PauseCase& row = GetParam();
    Boot();
    Frame();
    if (row.removeAdsObject) {
        eng::Destroy(eng::Object::Find(ZVAds::AdsManager::OBJECT_NAME));
        Frame();
    }
    FanOutRecorder recorder;
    row.post(m_engine);
    Frame();
    EXPECT_EQ(recorder.Take(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Focus, BootstrapPause,
    ::testing::Values(PauseCase{"FocusLostPauses", [](eng::Engine& e) { e.PostFocus(false); }, false,
                                PauseFanOut(true, true)},
                      PauseCase{"FocusGainedResumesAndChecksTheSession",
                                [](eng::Engine& e) { e.PostFocus(true); }, false, PauseFanOut(false, true)},
                      PauseCase{"AdsObjectGoneSkipsItsStep", [](eng::Engine& e) { e.PostFocus(false); }, true,
                                PauseFanOut(true, false)},
                      PauseCase{"TheEnginesPauseCallbackIsNotListenedTo",
                                [](eng::Engine& e) { e.PostPause(true); },
                                false,
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuitCase {
    const char* name;
    bool pausedFirst;
};

class BootstrapQuit : public BootstrapTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(BootstrapQuit, QuitRunsTheQuitFanOutInOrder) {
    Boot();
    Frame();
    if (GetParam().pausedFirst) {
        m_engine.PostFocus(false);
        Frame();
    }
    FanOutRecorder recorder;
    m_engine.PostQuit();
    Frame();
    EXPECT_EQ(recorder.Take(), QUIT_FAN_OUT);
}

INSTANTIATE_TEST_SUITE_P(Quit, BootstrapQuit,
                         ::testing::Values(QuitCase{"Running", false}, QuitCase{"WhilePaused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, AMemoryWarningReleasesUnusedAssetsOncePerSubscription) {
    Boot();
    Frame();
    const int before = eng::SceneManager::Get().ReleaseUnusedAssetsCount();
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Raise();
    // The handler is subscribed by both bridge steps.
    EXPECT_EQ(eng::SceneManager::Get().ReleaseUnusedAssetsCount(), before + 2);
}

// ---- storage permission ----

class ScriptedDeviceSettings final : public DeviceSettings {
public:
    ScriptedDeviceSettings(bool storagePermission, bool osGranted, std::vector<std::string>& requests)
        : m_storagePermission(storagePermission), m_osGranted(osGranted), m_requests(&requests) {}
    [[nodiscard]] bool HasStoragePermission() const override { return m_storagePermission; }
    [[nodiscard]] bool IsPermissionGranted(std::string_view /*permission*/) const override {
        return m_osGranted;
    }
    void RequestPermission(std::string_view permission) override { m_requests->emplace_back(permission); }

private:
    bool m_storagePermission;
    bool m_osGranted;
    std::vector<std::string>* m_requests;
};

struct PermissionCase {
    const char* name;
    std::optional<int> storedBefore;
    bool devicePermitted;
    bool osGranted;
    std::optional<int> storedAfter;
    int requests;
};

class BootstrapPermission : public BootstrapTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(BootstrapPermission, TheStoragePermissionIsAskedOncePerInstall) {
    const PermissionCase& row = GetParam();
    eng::KeyValueStore& store = eng::Preferences::Store();
    if (row.storedBefore) store.SetInt(Bootstrap::PERMISSIONS_ASKED_KEY, *row.storedBefore);
    Bootstrap& bootstrap = Boot();
    std::vector<std::string> requests;
    bootstrap.GetDeviceSettingsManager()->SetSettings(
        std::make_unique<ScriptedDeviceSettings>(row.devicePermitted, row.osGranted, requests));

    Frame(); // the first frame asks
    Frame();

    EXPECT_EQ(store.Has(Bootstrap::PERMISSIONS_ASKED_KEY), row.storedAfter.has_value());
    if (row.storedAfter) {
        EXPECT_EQ(store.GetInt(Bootstrap::PERMISSIONS_ASKED_KEY), *row.storedAfter);
    }
    EXPECT_EQ(static_cast<int>(requests.size()), row.requests);
    for (const std::string& request : requests)
        EXPECT_EQ(request, Bootstrap::STORAGE_PERMISSION);
}

INSTANTIATE_TEST_SUITE_P(FirstFrame, BootstrapPermission,
                         ::testing::Values(PermissionCase{"FirstBootAsks", std::nullopt, false, false, 1, 1},
                                           PermissionCase{"AlreadyAskedAsksNoMore", 1, false, false, 1, 0},
                                           PermissionCase{"DeviceAlreadyPermittedStoresNothing", std::nullopt,
                                                          true, false, std::nullopt, 0},
                                           PermissionCase{"OSAlreadyGrantedOnlyMarksItAsked", std::nullopt,
                                                          false, true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZVCore::test
