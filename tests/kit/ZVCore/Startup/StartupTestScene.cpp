/*
 * Supplies the isolated surroundings and the boot objects that the start-up tests run in. The
 * environment clears global state and registers the templates, then the fixture registers the main
 * and boot scenes as builder functions. Boot creates the objects inside one batch, so their fields
 * are wired before the start-up reads them. From there the tests drive time frame by frame, with
 * RunUntil as the helper for reaching a given moment.
 */
#include "tests/kit/ZVCore/Startup/StartupTestScene.hpp"

#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVCore/Input/CoreInputInterface.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/UI/ZorvelCanvas.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionInterface.hpp"
#include "kit/ZVGDPR/GDPRInterface.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameSettings/Interface/GameSettingsInterface.hpp"
#include "kit/ZVMarket/MarketInterface.hpp"
#include "kit/ZVRating/RatingInterface.hpp"
#include "kit/ZVServer/ServerInterface.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"

#include <system_error>

#include <unistd.h>

namespace ZVCore::test {
namespace {

// The discard port on loopback: requests go out and no answer ever comes.
constexpr std::uint16_t SILENT_PORT = 9;

// Registers builder functions, so each use of a template creates new objects. This must happen
// before a splash or loading screen is instantiated from its path.
void RegisterTemplates() {
    eng::Templates::Register(StartupTest::SPLASH_TEMPLATE, []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("Splash");
        auto& splash = root.AddComponent<SplashScreenUI>();
        splash.m_logo = eng::Object::Create("Logo", &root).AddComponent<eng::UIImage>();
        return root;
    });
    eng::Templates::Register(StartupTest::LOADING_TEMPLATE,
                             []() -> eng::Object& { return eng::Object::Create("LoadingScreen"); });
}

// The override flag makes this canvas register itself, which is what the splash waits for when
// waitForCanvasOverride is set.
void BuildMainScene() {
    eng::Object& root = eng::Object::Create("MainCanvas");
    root.AddComponent<eng::Canvas>();
    root.AddComponent<ZorvelCanvas>().m_overrideCanvas = true;
}

// Puts each interface on its own named child of the bootstrap object and returns it, so that the
// caller can wire it up.
template <class T> T& AddInterface(eng::Object& bootstrap, const char* name) {
    return eng::Object::Create(name, &bootstrap).AddComponent<T>();
}

} // namespace

// The fixture declares this member before the engine, so the reset happens before the engine
// exists. Statics and templates are cleared first and the templates registered last, otherwise the
// reset would remove them again.
StartupTest::Environment::Environment() {
    eng::ResetAllStatics();
    eng::Templates::Reset();
    eng::Device::SetProfile(eng::DeviceProfile{});
    // The process id keeps test processes running side by side apart, and the test name separates
    // tests within one process. This needs a current test, which GoogleTest has set by the time it
    // constructs a fixture.
    dataDir = std::filesystem::temp_directory_path() /
              ("startup-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ignored;
    // Removes leftovers of an earlier process that had the same id. The error-code overload keeps
    // a failed removal from throwing.
    std::filesystem::remove_all(dataDir, ignored);
    eng::Preferences::Reset();
    eng::Folders::SetDataDir(dataDir.string());
    NTPServerTimeManager::SetServer("127.0.0.1", SILENT_PORT);
    RegisterTemplates();
}

// Runs after the engine has been destroyed, since members are destroyed in reverse order of
// declaration. The next test then starts without this one's statics, templates, preferences or
// files.
StartupTest::Environment::~Environment() {
    eng::Preferences::Reset();
    eng::Folders::Reset();
    eng::Templates::Reset();
    eng::ResetAllStatics();
    std::error_code ignored;
    // An exception leaving a destructor would end the whole test run, so a failed removal is
    // ignored.
    std::filesystem::remove_all(dataDir, ignored);
}

// The body runs after the environment and the engine have been constructed, so these registrations
// come after the static reset.
StartupTest::StartupTest() {
    auto& scenes = eng::SceneManager::Get();
    scenes.RegisterScene(MAIN_SCENE, [] { BuildMainScene(); });
    // Loading the scene by name always uses the default options; a test that needs others goes
    // through Boot.
    scenes.RegisterScene(BOOT_SCENE, [] { BuildBootObjects(BootOptions{}); });
}

StartupTest::~StartupTest() = default;

// Components are added first and their fields filled afterwards. Call this inside a CreationBatch,
// as Boot does, or as a scene builder, so that the start-up does not read half-wired objects.
void StartupTest::BuildBootObjects(const BootOptions& options) {
    eng::Object& canvasRoot = eng::Object::Create("KitCanvas");
    eng::Canvas& canvas = eng::Object::Create("PopupCanvas", &canvasRoot).AddComponent<eng::Canvas>();

    eng::Object& root = eng::Object::Create("Bootstrap");
    auto& coreUI = AddInterface<CoreUIInterface>(root, "CoreUIInterface");
    coreUI.m_canvas = canvas;
    auto& gameCore = AddInterface<ZVGameCore::GameCoreInterface>(root, "GameCoreInterface");
    // Without the template the field keeps its default, and the start-up has no settings wait.
    if (options.loadingScreen) gameCore.m_loadingScreenPrefab = eng::Template::FromPath(LOADING_TEMPLATE);

    std::vector<eng::Handle<eng::Object>> ordered;
    for (int i = 0; i < options.orderedObjects; ++i) {
        eng::Object& object = eng::Object::Create("Ordered" + std::to_string(i));
        // Starts inactive so that a test can see the start-up activate it. The list keeps creation
        // order: a count of 2 gives Ordered0, then Ordered1.
        object.SetActive(false);
        ordered.emplace_back(object);
    }

    // Interfaces first, as the start-up reads them when it is created.
    CoreInputInterface* input =
        options.input ? &AddInterface<CoreInputInterface>(root, "CoreInputInterface") : nullptr;
    auto& server = AddInterface<ZVServer::ServerInterface>(root, "ServerInterface");
    auto& saveData = AddInterface<EmptySaveDataInterface>(root, "SaveDataInterface");
    auto& ads = AddInterface<ZVAds::AdsInterface>(root, "AdsInterface");
    auto& audio = AddInterface<ZVAudio::Interface::AudioInterface>(root, "AudioInterface");
    auto& gdpr = AddInterface<ZVGDPR::GDPRInterface>(root, "GDPRInterface");
    auto& settings =
        AddInterface<ZVGameSettings::Interface::GameSettingsInterface>(root, "GameSettingsInterface");
    auto& rating = AddInterface<ZVRating::RatingInterface>(root, "RatingInterface");
    auto& market = AddInterface<ZVMarket::MarketInterface>(root, "MarketInterface");
    auto& crossPromotion =
        AddInterface<ZVCrossPromotion::CrossPromotionInterface>(root, "CrossPromotionInterface");

    if (options.splash) {
        // Sits on the bootstrap object itself and not on a child, which is why tests can fetch it
        // with GetComponent on the Bootstrap.
        auto& splash = root.AddComponent<SplashScreenInterface>();
        splash.m_mainSceneName = MAIN_SCENE;
        splash.m_splashLength = options.splashLength;
        splash.m_splashScreenPrefab = eng::Template::FromPath(SPLASH_TEMPLATE);
        splash.m_waitForCanvasOverride = options.waitForCanvasOverride;
    }
    auto& bootstrap = root.AddComponent<Bootstrap>();
    bootstrap.m_coreUIInterface = coreUI;
    bootstrap.m_gameCoreInterface = gameCore;
    // Null when the input option is off, which leaves the start-up without an input interface.
    bootstrap.m_inputInterface = input;
    bootstrap.m_serverInterface = server;
    // The component has a derived type, so the handle to its base type is spelled out.
    bootstrap.m_saveDataInterface = eng::Handle<SaveDataInterface>(saveData);
    bootstrap.m_adsInterface = ads;
    bootstrap.m_audioInterface = audio;
    bootstrap.m_gdprInterface = gdpr;
    bootstrap.m_gameSettingsInterface = settings;
    bootstrap.m_ratingInterface = rating;
    bootstrap.m_marketInterface = market;
    bootstrap.m_crossPromotionInterface = crossPromotion;
    bootstrap.m_sceneExecutionOrder = std::move(ordered);
}

Bootstrap& StartupTest::Boot(const BootOptions& options) {
    {
        // The inner scope closes the batch before the instance is read below; the start-up runs at
        // that point, with everything wired.
        eng::CreationBatch batch;
        BuildBootObjects(options);
    }
    Bootstrap* bootstrap = Bootstrap::Instance();
    EXPECT_NE(bootstrap, nullptr);
    return *bootstrap;
}

// The target is a point in time and not a duration: RunUntil(2.4) followed by RunUntil(3.0) adds
// only about 0.6 s, and a target already passed runs no frame. The margin avoids an extra frame
// when the summed steps land just short of the target.
void StartupTest::RunUntil(double seconds) {
    while (eng::Time::UnscaledTime() + 1e-9 < seconds)
        Frame();
}

// Copies the messages whose category matches exactly, so the result does not depend on the capture
// staying alive. It is empty when nothing matches.
std::vector<std::string> StartupTest::Lines(const eng::LogCapture& log, std::string_view category) {
    std::vector<std::string> lines;
    for (const eng::LogEntry& entry : log.Entries()) {
        if (entry.category == category) lines.push_back(entry.message);
    }
    return lines;
}

} // namespace ZVCore::test
