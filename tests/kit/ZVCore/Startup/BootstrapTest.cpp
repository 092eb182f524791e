/*
 * Boots the kit's start-up component in a test scene and checks what it builds, in which order,
 * and how it reacts to focus loss, quit, memory warnings and the first frame. BootOptions choose
 * what the scene contains, and BootEdited changes the component's fields before it runs. After
 * that the tests post events to the engine and call Frame() so that they are handled. The fan-out
 * tests also read the store file on disk from inside late listeners, which shows what was written
 * before the frame ended.
 */
#include "tests/kit/ZVCore/SaveData/SaveDataTestSupport.hpp"
#include "tests/kit/ZVCore/Startup/StartupTestScene.hpp"

#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"
#include "kit/ZVGameSettings/Interface/GameSettingsInterface.hpp"
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestBackend.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/sdk/LocalNotifications.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Clock.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ZVCore::test {
namespace {

// The size is cast to int so that it compares with plain int literals without a signedness
// mismatch.
template <class T> int CountOf() {
    return static_cast<int>(eng::Object::FindAllOfType<T>(true).size());
}

class BootstrapTest : public StartupTest {
protected:
    // Builds the boot objects and lets `edit` change the start-up's fields before it runs.
    template <class Edit> void BootEdited(Edit edit) {
        // The batch holds the new components back until it goes out of scope at the end of this
        // function. Without it the start-up would run inside BuildBootObjects, before `edit` could
        // touch its fields.
        eng::CreationBatch batch;
        BuildBootObjects(BootOptions{});
        eng::Object* root = eng::Object::Find("Bootstrap");
        edit(*root, *root->GetComponent<Bootstrap>());
    }
};

// Notes its object's name when it first comes up.
class ActivationRecorder final : public eng::Component {
public:
    // Borrowed from the test and used without a null check, so it has to be set before the object
    // comes up, and the vector must outlive the component's activation.
    std::vector<std::string>* m_out = nullptr;

protected:
    void OnEnable() override { m_out->push_back(Owner().Name()); }
};

// ---- the start-up sequence ----

struct SequenceCase {
    // Becomes the suffix of the test's name through the generator below, so it may hold only
    // characters that GoogleTest accepts there.
    const char* name;
    bool input;
};

class BootstrapSequence : public BootstrapTest, public ::testing::WithParamInterface<SequenceCase> {};

// Runs the full start-up with and without the input controller; everything else that is checked
// must be the same in both cases.
TEST_P(BootstrapSequence, BuildsEveryModuleOnceInOrder) {
    const SequenceCase& row = GetParam();
    // The scene objects the last step activates record the order they come up in.
    std::vector<std::string> activated;
    BootOptions options;
    options.input = row.input;
    options.orderedObjects = 3;
    {
        // The recorders have to be attached and given their vector while the batch is still open.
        // Once it closes, the start-up runs to its end and activates the objects.
        eng::CreationBatch batch;
        BuildBootObjects(options);
        for (eng::Object* root : eng::Object::Roots()) {
            if (root->Name().starts_with("Ordered"))
                root->AddComponent<ActivationRecorder>().m_out = &activated;
        }
    }

    // The last step activates the listed scene objects, in their order.
    EXPECT_EQ(activated, (std::vector<std::string>{"Ordered0", "Ordered1", "Ordered2"}));

    // Every facade area is registered.
    EXPECT_NE(Umbrella::Core(), nullptr);
    // These checks ask only that each area exists, not in which order they appeared; the splash
    // test below looks at part of that order.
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
    // The input controller is the one module here that depends on the scene's options.
    EXPECT_EQ(CountOf<ZVInputController>(), row.input ? 1 : 0);
    // The objects are looked up by name, so renaming one of them breaks this loop even if its
    // component is still created.
    for (const char* name : {"AppDelegateLoudspeaker", "DeviceSettingsManager", "AdsManager", "Haptics"}) {
        const eng::Object* object = eng::Object::Find(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->IsPersistent()) << name;
    }
    // The second bridge replaced the first as the kept reference.
    const std::vector<AppDelegateLoudspeaker*> bridges = eng::Object::FindAllOfType<AppDelegateLoudspeaker>();
    // The size is asserted first because back() on an empty vector is undefined. Taking the last
    // element as the second bridge relies on the search returning the components in creation
    // order.
    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bootstrap->GetAppDelegateLoudspeaker(), bridges.back());
}

INSTANTIATE_TEST_SUITE_P(Startup, BootstrapSequence,
                         ::testing::Values(SequenceCase{"WithInput", true},
                                           SequenceCase{"WithoutInput", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only one start-up may exist. A later copy has to give up its whole object without touching the
// modules or the facade of the first.
TEST_F(BootstrapTest, ASecondBootstrapRemovesItsObjectAndBuildsNothing) {
    Bootstrap& first = Boot();
    Frame();
    // Kept for comparison by address: a facade that had been built anew would also be non-null,
    // but at another place.
    Umbrella::CoreAccess* core = Umbrella::Core();

    // The first scene loaded again next to the running one brings a second copy.
    ASSERT_TRUE(eng::SceneManager::Get().LoadSceneAdditive(BOOT_SCENE));
    // The counts are taken after a frame, so that the second copy has come up and its removal has
    // been carried out.
    Frame();

    EXPECT_EQ(Bootstrap::Instance(), &first);
    EXPECT_EQ(CountOf<Bootstrap>(), 1);
    EXPECT_EQ(Umbrella::Core(), core) << "the facade keeps the first start-up's modules";
    EXPECT_EQ(CountOf<ZVAds::AdsManager>(), 1);
    EXPECT_EQ(CountOf<AppDelegateLoudspeaker>(), 2);
    EXPECT_EQ(CountOf<DeviceSettingsManager>(), 1);
    // Its whole object went, the interface children with it.
    EXPECT_EQ(CountOf<SplashScreenInterface>(), 1);
    EXPECT_EQ(CountOf<EmptySaveDataInterface>(), 1);
}

// With no splash screen there is nothing to wait for, so completion is announced in the middle of
// the start-up. Listeners can rely on the events queue at that moment, but not on ads, cross
// promotion, market, rating, audio or haptics.
TEST_F(BootstrapTest, WithoutSplashCompletionIsAnnouncedAtOnceBeforeTheLaterModules) {
    struct Seen {
        // Starts as true, the opposite of what is expected, so the false checked below must come
        // from the event.
        bool shown = true;
        bool queueExisted = false;
        std::vector<bool> laterAreas;
    };
    // Stays empty if the event is never raised, which the ASSERT below reports before the fields
    // are read.
    std::optional<Seen> seen;
    // Subscribed before Boot, because the event is raised while Boot is still running and a later
    // listener would miss it. The state is copied inside the handler, as these areas are filled in
    // by the time Boot returns.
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
    // The bucket keys differ, so both buckets are accepted; the shared data key is what makes the
    // configuration fail.
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<TestBucket>("bucket_a", std::vector<std::string>{"shared_key"}));
        buckets.push_back(std::make_unique<TestBucket>("bucket_b", std::vector<std::string>{"shared_key"}));
    }
};

TEST_F(BootstrapTest, ABrokenBucketConfigurationIsReportedAndStartUpGoesOn) {
    // The capture starts before the boot, since the error is logged during it.
    const eng::LogCapture log;
    BootEdited([](eng::Object& root, Bootstrap& bootstrap) {
        // The component is added to the boot object itself and replaces the interface the scene
        // came with. This works because BootEdited runs it before the start-up reads the field.
        bootstrap.m_saveDataInterface =
            eng::Handle<SaveDataInterface>(root.AddComponent<ConflictingSaveDataInterface>());
    });
    EXPECT_TRUE(log.Contains("save data configuration", eng::LogLevel::Error));
    // The modules after save data are built all the same, up to the last.
    EXPECT_NE(Umbrella::Audio(), nullptr);
    // Haptics stands for the end of the sequence: if it exists, the failure did not cut the
    // start-up short.
    EXPECT_NE(Umbrella::Haptics(), nullptr);
}

TEST_F(BootstrapTest, WithoutTheGameCoreInterfaceTheLocalWalletIsUsed) {
    const eng::LogCapture log;
    // Clearing the reference leaves the interface's object in the scene, so the start-up must go
    // by its field and not by a search.
    BootEdited([](eng::Object&, Bootstrap& bootstrap) { bootstrap.m_gameCoreInterface = nullptr; });
    ASSERT_NE(Bootstrap::Instance(), nullptr);
    // The cast checks the concrete type, as a non-null bank alone would not tell the local wallet
    // from another one.
    EXPECT_NE(dynamic_cast<ZVGameCore::LocalBank*>(Bootstrap::Instance()->GetBank()), nullptr);
    EXPECT_TRUE(log.Contains("no game-core interface", eng::LogLevel::Error));
    EXPECT_NE(Umbrella::Haptics(), nullptr);
}

// ---- pause and quit ----

// A remote document with one notification, and a value changed since the last write point.
class BootstrapFanOutTest : public BootstrapTest {
protected:
    // Boots with a settings document held in memory, so the tests have a notification to schedule
    // without any request. Its delay of 3600000 milliseconds is one hour.
    void SetUp() override {
        BootEdited([](eng::Object& root, Bootstrap& bootstrap) {
            auto settings = std::make_shared<ZVGameSettings::GameSettingsScriptable>();
            settings->gameSettings = ZVGameSettings::GameSettingsScriptable::ParseDocument(
                R"({"gameID": "dravolk", "pushNotificationInfos": [{"timeInMilliSeconds": 3600000,
                    "title": "Back to battle", "message": "Your army waits", "messageId": "m1"}]})");
            auto& interface = root.AddComponent<ZVGameSettings::Interface::GameSettingsInterface>();
            interface.m_gameSettingsScriptable = settings;
            bootstrap.m_gameSettingsInterface = interface;
        });
        Frame();
        // Set after the boot and its first frame, so the 7 is a fresh change that exists only in
        // memory until the next write point.
        Bootstrap::Instance()->GetSaveDataManager()->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 7);
    }

    // The count as the store file on disk holds it now (none when the bucket is not there).
    static std::optional<int> CountOnDisk() {
        eng::KeyValueStore file;
        if (!file.Open(eng::Preferences::Store().Path()).IsUsable()) return std::nullopt;
        std::string error;
        const Value stored = JsonSerializer::JsonDecode(file.GetString(BucketCore::BUCKET_KEY));
        const std::optional<Hashtable> table =
            stored.IsHashtable() ? BucketBase::DecodeStoredForm(*stored.AsHashtable(), error) : std::nullopt;
        // The pointer leads into `table`, which therefore has to stay alive until the number has
        // been read out.
        const Value* count = table ? table->Find(BucketCore::PUSH_NOTIFICATION_COUNT) : nullptr;
        if (count == nullptr) return std::nullopt;
        return count->ToInt();
    }

    // The count on disk as the last listeners of a fan-out see it, before the frame's own commit.
    std::optional<int> m_countAtPauseEvent;
    // Both counts stay empty until their event is raised, so an empty one also proves that a
    // fan-out did not take place.
    std::optional<int> m_countAtQuitEvent;
    // Low-priority listeners run after the ordinary ones, so by then the save data must have been
    // written and flushed. Reading after Frame() would prove less, because the frame's own commit
    // could have put the value on disk.
    void WatchTheDisk() {
        CoreEvents::lowPriorityOnApplicationPause.Subscribe(
            this, "disk", [this](bool) { m_countAtPauseEvent = CountOnDisk(); });
        CoreEvents::lowPriorityOnApplicationQuit.Subscribe(this, "disk",
                                                           [this] { m_countAtQuitEvent = CountOnDisk(); });
    }
};

TEST_F(BootstrapFanOutTest, LosingFocusWritesTheBucketsAndSchedulesTheNotifications) {
    WatchTheDisk();
    // An empty result also counts as different from 7, so this holds whether or not the file
    // already has the bucket.
    EXPECT_NE(CountOnDisk(), 7);
    EXPECT_TRUE(eng::sdk::LocalNotifications::Scheduled().empty());

    // Posting only queues the change; the listeners run in the Frame() that follows.
    m_engine.PostFocus(false);
    Frame();
    EXPECT_EQ(m_countAtPauseEvent, 7) << "written and flushed within the fan-out";
    const auto scheduled = eng::sdk::LocalNotifications::Scheduled();
    // Asserted, because the next line indexes the first entry.
    ASSERT_EQ(scheduled.size(), 1u);
    // The message id has to travel in the notification's data, where it can be recognised later.
    EXPECT_NE(scheduled[0].notification.data.find("m1"), std::string::npos);

    // Back in focus: the notifications meant for an absent player go.
    m_engine.PostFocus(true);
    Frame();
    EXPECT_TRUE(eng::sdk::LocalNotifications::Scheduled().empty());
}

// Writing and scheduling hang on the loss of focus alone. Were the pause callback wired to them as
// well, leaving the app could run the whole fan-out twice.
TEST_F(BootstrapFanOutTest, TheEnginesPauseCallbackIsNotAFocusChange) {
    WatchTheDisk();
    m_engine.PostPause(true);
    Frame();
    EXPECT_FALSE(m_countAtPauseEvent.has_value()) << "no pause fan-out";
    EXPECT_TRUE(eng::sdk::LocalNotifications::Scheduled().empty());
}

TEST_F(BootstrapFanOutTest, AnAdsObjectThatIsGoneIsSkippedAndTheRestStillRuns) {
    // The frame after this call lets the removal take effect, so the fan-out really meets a
    // missing object and not one that is still waiting to go.
    eng::Destroy(eng::Object::Find(ZVAds::AdsManager::OBJECT_NAME));
    Frame();
    WatchTheDisk();
    m_engine.PostFocus(false);
    Frame();
    // The value on disk and the scheduled notification show that the steps around the missing
    // module still ran.
    EXPECT_EQ(m_countAtPauseEvent, 7);
    EXPECT_EQ(eng::sdk::LocalNotifications::Scheduled().size(), 1u);
}

// Uses a local backend for the requests and the engine's virtual clock for the age of the
// settings, so a long absence costs no real time.
TEST_F(BootstrapTest, AResumeAfterTheSettingsWentStaleFetchesThemAgain) {
    const std::unique_ptr<eng::test::TestBackend> backend = eng::test::TestBackend::Start();
    ASSERT_NE(backend, nullptr);
    // The reply sets abGroup to "remote", which is how the test recognises that the fetched
    // document has replaced the built-in one.
    backend->Script("GET", "games-settings",
                    eng::test::TestBackendReply::Resources(
                        R"({"hits": {}, "order": [], "helper_objects": {"settings": {"gameID": "dravolk",
                            "abGroup": "remote"}}})"));
    ::ZVServer::Server::ServerEnvironment::SetLiveBaseURL(backend->BaseUrl());
    // The client may not exist yet, hence the check. The CA file has to be in place before Boot
    // sends the first request.
    if (::HTTP::WebClient* web = ::HTTP::WebClient::Current()) web->SetCaFile(backend->CaFile());
    Boot();
    const auto settingsCalls = [&] { return backend->Calls("GET", "games-settings").size(); };
    // Runs frames until the condition holds or ten real seconds are over. The limit uses the real
    // clock because the request takes real time, which the virtual clock does not follow. The
    // short sleep gives the transfer time between frames.
    const auto runUntil = [&](const std::function<bool()>& done) {
        const auto realCap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < realCap) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition that became true in the last frame still counts.
        return done();
    };
    ASSERT_TRUE(runUntil([&] {
        return Umbrella::GameSettings() && Umbrella::GameSettings()->GetGameSettings()->abGroup == "remote";
    }));
    EXPECT_EQ(settingsCalls(), 1u);

    // Away for a minute: the document is still fresh.
    m_engine.PostFocus(false);
    Frame();
    m_engine.GetVirtualClock()->Advance(60.0);
    m_engine.PostFocus(true);
    // Nothing is expected here, so there is no condition to wait for. The thirty frames give an
    // unwanted request the chance to be sent before the calls are counted.
    Frames(30);
    EXPECT_EQ(settingsCalls(), 1u);

    // Away for longer than a document stays fresh: the resume asks again.
    m_engine.PostFocus(false);
    Frame();
    // The constant is in milliseconds and the clock advances in seconds, hence the division.
    // Together with the minute above, the document is now older than the limit.
    m_engine.GetVirtualClock()->Advance(
        static_cast<double>(ZVGameSettings::GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY) / 1000.0);
    m_engine.PostFocus(true);
    EXPECT_TRUE(runUntil([&] { return settingsCalls() == 2u; }));
    ::ZVServer::Server::ServerEnvironment::SetLiveBaseURL("");
}

struct QuitCase {
    const char* name;
    // When true, the app loses focus before it quits, and the count is changed again in between.
    bool pausedFirst;
};

class BootstrapQuit : public BootstrapFanOutTest, public ::testing::WithParamInterface<QuitCase> {};

// Quitting is a write point of its own. In the WhilePaused case the pause has already written 7,
// and the 8 set afterwards must still reach the disk.
TEST_P(BootstrapQuit, QuitWritesTheBucketsAndDisposesTheWallet) {
    if (GetParam().pausedFirst) {
        m_engine.PostFocus(false);
        Frame();
        Bootstrap::Instance()->GetSaveDataManager()->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 8);
    }
    const int expected = GetParam().pausedFirst ? 8 : 7;
    // Attached after the optional pause, so what is recorded belongs to the quit.
    WatchTheDisk();
    // Only the difference is checked, since other listeners may follow the same event. Disposing
    // the wallet must remove exactly one.
    const std::size_t walletListeners = ZVGameCore::GameCoreEvents::GameStarted.Count();
    m_engine.PostQuit();
    Frame();
    EXPECT_EQ(m_countAtQuitEvent, expected) << "written and flushed within the fan-out";
    EXPECT_EQ(ZVGameCore::GameCoreEvents::GameStarted.Count(), walletListeners - 1)
        << "the wallet no longer follows the game";
}

INSTANTIATE_TEST_SUITE_P(Quit, BootstrapQuit,
                         ::testing::Values(QuitCase{"Running", false}, QuitCase{"WhilePaused", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootstrapTest, AMemoryWarningReleasesUnusedAssetsOncePerSubscription) {
    Boot();
    Frame();
    // Taken after the first frame, so that releases made during the start-up do not count.
    const int before = eng::SceneManager::Get().ReleaseUnusedAssetsCount();
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Raise();
    // The handler is subscribed by both bridge steps.
    EXPECT_EQ(eng::SceneManager::Get().ReleaseUnusedAssetsCount(), before + 2);
}

// ---- storage permission ----

class ScriptedDeviceSettings final : public DeviceSettings {
public:
    // The vector is held by pointer because the settings object is handed over to the manager,
    // while the test still has to read the requests afterwards.
    ScriptedDeviceSettings(bool storagePermission, bool osGranted, std::vector<std::string>& requests)
        : m_storagePermission(storagePermission), m_osGranted(osGranted), m_requests(&requests) {}
    [[nodiscard]] bool HasStoragePermission() const override { return m_storagePermission; }
    // The permission's name is ignored; the loop at the end of the test checks which one was asked
    // for.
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
    // Empty means that the key is absent, as on a first start.
    std::optional<int> storedBefore;
    bool devicePermitted;
    bool osGranted;
    std::optional<int> storedAfter;
    int requests;
};

class BootstrapPermission : public BootstrapTest, public ::testing::WithParamInterface<PermissionCase> {};

// The question is tied to a mark in the preferences. The cases cover which conditions set the mark
// and which of them also send a request.
TEST_P(BootstrapPermission, TheStoragePermissionIsAskedOncePerInstall) {
    const PermissionCase& row = GetParam();
    eng::KeyValueStore& store = eng::Preferences::Store();
    // Written before the boot, so the mark looks like one left by an earlier run.
    if (row.storedBefore) store.SetInt(Bootstrap::PERMISSIONS_ASKED_KEY, *row.storedBefore);
    Bootstrap& bootstrap = Boot();
    std::vector<std::string> requests;
    // The settings are swapped after Boot and before the first Frame(), because that frame does
    // the asking. Any later and the scripted answers would not be used.
    bootstrap.GetDeviceSettingsManager()->SetSettings(
        std::make_unique<ScriptedDeviceSettings>(row.devicePermitted, row.osGranted, requests));

    Frame(); // the first frame asks
    // A second frame would expose a request that is repeated every frame.
    Frame();

    // Presence is checked apart from the value, because a missing key and a stored number are
    // different outcomes here.
    EXPECT_EQ(store.Has(Bootstrap::PERMISSIONS_ASKED_KEY), row.storedAfter.has_value());
    if (row.storedAfter) {
        EXPECT_EQ(store.GetInt(Bootstrap::PERMISSIONS_ASKED_KEY), *row.storedAfter);
    }
    EXPECT_EQ(static_cast<int>(requests.size()), row.requests);
    for (const std::string& request : requests)
        EXPECT_EQ(request, Bootstrap::STORAGE_PERMISSION);
}

// A device that already has permission leaves no mark. A grant found at the OS sets the mark to 1
// without a request. With neither, the mark is set and one request goes out, unless the mark was
// there before.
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
