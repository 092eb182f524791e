/*
 * Sets up the running game and switches its screens. Init chooses the performance mode, subscribes
 * to the settings and game-started events and builds the dust pool; the upgrades follow on the
 * first frame. Settings that arrive later register the upgrades again and recheck the sound
 * switch. The mode and the death-icon count live in file statics, so the static accessors work
 * without an instance, and a reset hook restores them. Where a screen template is missing, a bare
 * screen built in code takes its place so that the flow can continue.
 */
#include "game/Gameplay/GameManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/InterstitialManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/UI/DeathIconDisplayer.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/Game/ProjectPushNotificationSettings.hpp"
#include "kit/ZVGameSettings/Game/ThresHold.hpp"
#include "kit/ZVGameSettings/Game/Upgrades.hpp"
#include "kit/ZVGameSettings/GameSettings/NotificationSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVGameplay/Utils/Pool.hpp"

#include <functional>
#include <string>

namespace {

// Stands in for a screen whose template builds none (the caller logs it), so no stage ends on a screen
// nobody can leave: a full-screen object with the screen component, dressed by the caller.
template <class T>
eng::Template BareScreen(const char* name, ScreenID id, std::function<void(eng::Object&, T&)> dress = {}) {
    // The factory may run after this function has returned, so it captures by value. The name is
    // held as a pointer and has to outlive the template, as the string literals passed here do.
    return eng::Template(std::string("Bare") + name, [name, id, dress]() -> eng::Object& {
        eng::Object& object = eng::Object::Create(name);
        eng::UIRect::Of(object).Stretch();
        T& screen = object.AddComponent<T>();
        screen.m_screenID = id;
        if (dress) dress(object, screen);
        return object;
    });
}

// Memory in MB below which a device counts as low-end when the settings hold no threshold.
constexpr int DEFAULT_MEMORY_THRESHOLD_MB = 3700;

bool s_lowEnd = false;
bool s_modeSet = false;
int s_deathIcons = 0;

// The function-local static registers the hook on the first call only, so each function that
// changes these statics can call this first at little cost.
void EnsureResetHook() {
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register("GameManager", [] {
        s_lowEnd = false;
        s_modeSet = false;
        s_deathIcons = 0;
    });
}

void ApplyMode(bool lowEnd) {
    EnsureResetHook();
    s_lowEnd = lowEnd;
    s_modeSet = true;
    // FixedStep() reads s_lowEnd, so the mode has to be stored before this line. Without a running
    // engine only the mode is recorded.
    if (eng::Engine::Current() != nullptr) eng::Time::SetFixedDeltaTime(GameManager::FixedStep());
}

} // namespace

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

float GameManager::FORCE_MULTIPLIER() noexcept {
    return s_lowEnd ? LOW_END_FORCE_MULTIPLIER : NORMAL_FORCE_MULTIPLIER;
}

float GameManager::FixedStep() noexcept {
    return s_lowEnd ? LOW_END_FIXED_STEP : NORMAL_FIXED_STEP;
}

bool GameManager::IsLowEnd() noexcept {
    return s_lowEnd;
}

bool GameManager::IsLowEndDevice() {
    const std::int64_t memoryMb = eng::Device::Profile().systemMemoryMB;
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // The threshold from the settings wins over the built-in one whenever a gameplay section is
    // present.
    if (settings && settings->gameplaySettings) return settings->gameplaySettings->IsLowEndMemory(memoryMb);
    // The comparison is strict: 3699 MB counts as low-end, 3700 MB does not.
    return memoryMb < DEFAULT_MEMORY_THRESHOLD_MB;
}

void GameManager::SetLowEndMode(bool lowEnd) {
    ApplyMode(lowEnd);
}

eng::Canvas* GameManager::GetGameplayCanvas() const noexcept {
    return m_canvas.Get();
}

eng::Object* GameManager::GetGameplayCanvasObject() {
    const GameManager* game = ExistingInstance();
    // The canvas is held by handle, so a missing manager and a canvas that no longer resolves both
    // give null.
    const eng::Canvas* canvas = game ? game->m_canvas.Get() : nullptr;
    return canvas ? &canvas->Owner() : nullptr;
}

void GameManager::DisplayDeathIcon(eng::Object* target, bool enabled, const eng::Colour& colour,
                                   const eng::Sprite* sprite) {
    EnsureResetHook();
    // Counted before the checks below, so the count also rises when there is no manager, template
    // or target and nothing is drawn.
    ++s_deathIcons;
    const GameManager* game = ExistingInstance();
    if (!game || !game->m_deathIconDisplayer || !target) return;
    eng::Object* icon = game->m_deathIconDisplayer.Instantiate(GetGameplayCanvasObject(), false);
    if (DeathIconDisplayer* displayer = icon ? icon->GetComponent<DeathIconDisplayer>() : nullptr)
        displayer->Init(target, enabled, colour, sprite, true);
}

int GameManager::DeathIconCount() noexcept {
    return s_deathIcons;
}

eng::Object* GameManager::GetDustEffect() {
    GameManager* game = ExistingInstance();
    // The pool exists only if the dust template was set when Init ran, so callers have to handle
    // null.
    return game && game->m_dustPool ? game->m_dustPool->GetElementObject(nullptr, true) : nullptr;
}

void GameManager::Init() {
    if (UI::ScreenManager* screens = UI::ScreenManager::Instance()) screens->SetRootCanvas(m_canvas.Get());
    // The handler captures this while the event is static and outlives the manager. The token is
    // therefore kept in an unsubscribe closure that OnDestroy runs.
    const auto token =
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe([this] { GameSettingsReceived(); });
    m_unsubscribe.emplace_back(
        [token] { ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(token); });
    // Only a flag is set here. The stage itself starts in ShowGameScreen, after the switch to the
    // game screen.
    const auto started =
        ZVGameCore::GameCoreEvents::GameStarted.Subscribe([this] { m_stageStartPending = true; });
    m_unsubscribe.emplace_back([started] { ZVGameCore::GameCoreEvents::GameStarted.Unsubscribe(started); });
    // The mode has to be settled before the next line, which derives the shadows from it: none in
    // low-end mode, hard ones otherwise.
    if (!s_modeSet) ApplyMode(IsLowEndDevice());
    m_light.shadows = s_lowEnd ? eng::ShadowMode::None : eng::ShadowMode::Hard;
    if (m_dustPrefab)
        m_dustPool = std::make_unique<ZVGameplay::Pool>(true, m_dustPrefab, DUST_POOL_SIZE, &Owner());
}

void GameManager::OnDestroy() {
    // Each closure removes one subscription made in Init; one left behind would call into a
    // destroyed manager at the next raise.
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

void GameManager::OnFirstFrame() {
    // The upgrades are registered before the upgrade manager is configured. A failure is logged
    // and start-up goes on.
    if (!ProjectUpgradeManager::RegisterUpgrades(false))
        eng::Log(eng::LogLevel::Error, "GameManager", "the settings hold no upgrades");
    ZVGameplay::UpgradeManager::Configure(true);
}

void GameManager::GameSettingsReceived() {
    ProjectUpgradeManager::RegisterUpgrades(true);
    // Each step down to the wallet can be null, in which case the wallet call is skipped and the
    // sound check below still runs.
    if (ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore())
        if (ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core->Bank())
            if (ZVGameCore::BaseBank* wallet = bank->BaseBank()) wallet->AddMoney(0, "none", "collect", {});
    CheckIsAudioEnabled();
}

// The settings decide the sound only once. The first call stores their value and sets a marker;
// later calls read the stored switch. If audioEnabled is false on the first call, the sound stays
// off even when later settings say true, until something else changes the stored switch.
void GameManager::CheckIsAudioEnabled() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    bool enabled = true;
    if (ZVCore::Zorvel::GetBool(AUDIO_TOGGLE_SET_KEY, false)) {
        enabled = ZVCore::Zorvel::GetBool(SFX_ENABLED_KEY, true);
    } else {
        const auto settings = ZVCore::Zorvel::GetGameSettings();
        // Sound is on by default when the settings or their gameplay section are absent.
        enabled = !settings || !settings->gameplaySettings || settings->gameplaySettings->audioEnabled;
        ZVCore::Zorvel::SetBool(SFX_ENABLED_KEY, enabled);
        // This marker sends later calls down the other branch; without it each settings update
        // would overwrite the stored switch.
        ZVCore::Zorvel::SetBool(AUDIO_TOGGLE_SET_KEY, true);
    }
    if (audio) audio->SetSFXEnabled(enabled);
}

void GameManager::ShowStartScreen(bool push) {
    UI::Screen* screen =
        push ? GameScreenManager::PushScreen(GameScreenManager::ScreenID::START_SCREEN, false)
             : GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::START_SCREEN, false);
    UI::ScreenManager* screens = UI::ScreenManager::Instance();
    // The fallback is needed only when no screen came up, and it cannot be shown without a screen
    // manager.
    if (screen || !screens) return;
    // Without its template no battle could start again: a bare start screen starts the next one at a
    // press anywhere.
    eng::Log(eng::LogLevel::Error, "GameManager",
             "no start screen to show: a press anywhere starts the battle");
    const eng::Template bare = BareScreen<StartScreen>(
        "StartScreen", ScreenID::START_SCREEN, [](eng::Object& object, StartScreen& start) {
            // Alpha 0 keeps the image invisible, so what lies behind the start screen can still be
            // seen.
            object.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.0f});
            // The click handler holds a handle rather than a reference, so a click that arrives
            // after the screen is gone does nothing.
            const eng::Handle<StartScreen> target(start);
            object.AddComponent<eng::UIButton>().AddOnClick([target] {
                if (StartScreen* live = target.Get()) live->StartGame();
            });
        });
    if (push) {
        screens->PushScreen(bare, false);
    } else {
        screens->ReplaceScreen(bare, false);
    }
}

void GameManager::ShowGameScreen(bool hideObjects) {
    UI::ScreenManager* screens = UI::ScreenManager::Instance();
    UI::Screen* screen = nullptr;
    if (screens) {
        // A game screen left below the start screen (a new level pushes the start screen over it) is
        // replaced too, so covered game screens never pile up.
        const std::vector<UI::Screen*> stack = screens->GetScreenStack();
        // The last entry is the top of the stack. With [game, start] the size is 2, entry 0 is the
        // game screen and the replacement goes in at level 0. The size test comes first because
        // size() - 2 is unsigned and would wrap on a stack of zero or one.
        const bool gameBelow =
            stack.size() > 1 && stack[stack.size() - 2]->GetScreenID() == ScreenID::GAMEPLAY_SCREEN;
        const std::string path =
            GameScreenManager::GetScreenName(GameScreenManager::ScreenID::GAMEPLAY_SCREEN);
        // Both attempts below use the level worked out from this one snapshot of the stack, so a
        // failed first attempt has to leave the stack unchanged.
        const auto show = [&](const eng::Template& prefab) {
            return gameBelow ? screens->ReplaceScreenAtStackLevel(prefab, static_cast<int>(stack.size()) - 2)
                             : screens->ReplaceScreen(prefab, false);
        };
        screen = show(eng::Template::FromPath(path));
        if (!screen) {
            // The battle goes on under a bare game screen rather than under the start screen.
            eng::Log(eng::LogLevel::Error, "GameManager", "no game screen to show: a bare one stands in");
            screen = show(BareScreen<GameScreen>("GameScreen", ScreenID::GAMEPLAY_SCREEN));
        }
    }
    // The cast gives null for a missing screen or one of another type, and the configuration is
    // then skipped. The pending stage below starts either way.
    if (auto* game = dynamic_cast<GameScreen*>(screen)) game->Config(hideObjects);
    if (!m_stageStartPending) return;
    // Cleared before StartStage, so a game screen shown from inside that call cannot start the
    // stage a second time.
    m_stageStartPending = false;
    if (GameProgressManager* progress = GameProgressManager::Instance()) progress->StartStage();
}

void GameManager::ShowFightOverScreen(LevelCompleteStatus status) {
    InterstitialManager* interstitials = InterstitialManager::Instance();
    // The status is captured by value because the ad's finished handler may run this after the
    // method has returned.
    auto show = [status] {
        UI::Screen* screen =
            GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
        if (auto* complete = dynamic_cast<LevelCompleteScreen*>(screen)) {
            complete->Config(status);
            return;
        }
        // Without its template the stage would end on a screen nobody can leave: a bare fight-over
        // screen collects the stage's coins once and the flow goes on.
        eng::Log(eng::LogLevel::Error, "GameManager",
                 "no fight-over screen to show: the stage's coins are collected");
        UI::ScreenManager* screens = UI::ScreenManager::Instance();
        if (!screens) return;
        const eng::Template bare = BareScreen<LevelCompleteScreen>("LevelCompleteScreen", ScreenID::NONE);
        if (auto* complete = dynamic_cast<LevelCompleteScreen*>(screens->ReplaceScreen(bare, false))) {
            complete->Config(status);
            complete->OnCollectPressed();
        }
    };
    if (interstitials) {
        // The screen change is handed over as the callback, so the results wait for the ad.
        // Without an interstitial manager they are shown at once.
        interstitials->TryShowAd(AdLocations::BEFORE_RESULTS, show);
    } else {
        show();
    }
}

eng::Routine GameManager::DelayedHaptics(float delay, ZVCore::HapticType type) {
    co_await eng::WaitSeconds(delay);
    ZVCore::Zorvel::TriggerHaptics(type);
}

void GameManager::PlayDelayedHaptics(float delay, ZVCore::HapticType type) {
    StartRoutine(DelayedHaptics(delay, type));
}

void GameManager::OnPause(bool paused) {
    // Only the change into pause schedules the notification; resuming does nothing here.
    if (paused) TrySendOfflineEarningsPushNotification();
}

void GameManager::TrySendOfflineEarningsPushNotification() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Each of these parts is optional, and lacking one means no notification rather than one with
    // made-up values.
    if (!settings || !settings->upgrades || !settings->upgrades->offlineUpgradeSettings ||
        !settings->projectPushNotificationSettings ||
        !settings->projectPushNotificationSettings->maxOfflineEarnings)
        return;
    const auto& info = *settings->projectPushNotificationSettings->maxOfflineEarnings;
    const std::int64_t timeAway = settings->upgrades->offlineUpgradeSettings->maxTimeAway;
    const float perMinute = ZVGameplay::UpgradeManager::GetValue(ProjectUpgradeManager::OFFLINE_EARNINGS);
    // The time is in milliseconds, and the integer division drops a started minute: 150000 / 60000
    // gives 2. At 2.5 per minute the amount is 5, and any fraction of the product is cut off too.
    const auto amount = static_cast<std::int64_t>(perMinute * static_cast<float>(timeAway / 60000));
    const std::string message =
        ZVCore::Zorvel::GetLocalisedText(info.message.value_or(""), {std::to_string(amount)});
    // The longest time away is also the delay, so the notification is due when the announced
    // amount has been reached.
    SetPush(info, timeAway, message, std::nullopt);
}

void GameManager::SetPush(const ZVGameSettings::GameSettings::PushNotificationInfo& info,
                          std::int64_t timeOverride, std::optional<std::string> messageOverride,
                          std::optional<std::string> titleOverride) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return;
    // Only -1 selects the delay from the settings; an override of 0 is used as it is.
    const std::int64_t delay = timeOverride != -1 ? timeOverride : info.timeInMilliSeconds;
    // An override is taken without localisation, so callers pass finished text, as the
    // offline-earnings message does. The optional itself is tested, so an empty override still
    // replaces the text from the settings.
    const std::string title =
        titleOverride ? *titleOverride : ZVCore::Zorvel::GetLocalisedText(info.title.value_or(""));
    const std::string body =
        messageOverride ? *messageOverride : ZVCore::Zorvel::GetLocalisedText(info.message.value_or(""));
    core->CreateLocalPushNotification(delay, title, body, "");
}
