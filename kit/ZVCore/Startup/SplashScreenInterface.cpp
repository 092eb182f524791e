/*
 * Drives the start-up splash as a small state machine over boolean flags. Initialise subscribes to
 * the two settings signals and shows the popup. From then on the settings handler and the popup's
 * close callback each set one flag, while a single guarded path starts the scene load. A routine
 * polls both flags and the load progress each frame before it permits activation. Every path to
 * the end, including a failed load, goes through SendCompletedEvent, which announces completion
 * once.
 */
#include "kit/ZVCore/Startup/SplashScreenInterface.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Startup/SplashScreenUI.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Log.hpp"
#include "engine/scenes/AsyncSceneLoad.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/time/Time.hpp"

#include <cstdio>
#include <string>

namespace ZVCore {
namespace {

std::string Seconds(double seconds) {
    // Two decimals, so 2.0 gives "2.00 s"; snprintf cuts longer text at 31 characters instead of
    // overrunning the buffer.
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f s", seconds);
    return text;
}

// With the frame time, so a headless log reads as a timeline.
void LogSplash(eng::LogLevel level, const std::string& message) {
    eng::Log(level, SplashScreenInterface::LOG_CATEGORY,
             message + " (at " + Seconds(eng::Time::UnscaledTime()) + ")");
}

} // namespace

void SplashScreenInterface::Initialise() {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetCanvasDontDestroy();
    // The flag keeps a repeated call from subscribing twice and tells OnDestroy whether there is
    // anything to undo.
    if (!m_subscribed) {
        m_subscribed = true;
        ZVGameCore::ZVLoadGameSettings::OnTimerRunOut.Subscribe(
            this, &SplashScreenInterface::OnGameSettingsReceived);
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
            this, &SplashScreenInterface::OnGameSettingsReceived);
    }
    StartSplash();
}

void SplashScreenInterface::StartSplash() {
    // The close callback holds a handle, not a raw pointer, so a popup that closes after this
    // component is gone does nothing.
    const eng::Handle<SplashScreenInterface> self(this);
    SplashScreenUI* splash = PopUpBase::ShowPopup<SplashScreenUI>(m_splashScreenPrefab, [self] {
        if (SplashScreenInterface* splashInterface = self.Get()) splashInterface->DisableSplash();
    });
    if (splash) {
        LogSplash(eng::LogLevel::Info, "showing the splash for " + Seconds(m_splashLength));
        splash->InitSplash(m_splashLength);
    }
    if (Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore()) gameCore->RegisterObject(this);
    if (!splash) {
        // Nothing would ever close it, and the main scene waits for its end.
        LogSplash(eng::LogLevel::Warning, "the splash popup could not be shown; the splash counts as over");
        DisableSplash();
    }
}

// Serves both signals, so the flag really means "stop waiting for settings", not that a document
// exists. If the wait runs out first and the document arrives later, the second call finds the
// load already started and changes nothing.
void SplashScreenInterface::OnGameSettingsReceived() {
    if (!m_hasGameSettings)
        LogSplash(eng::LogLevel::Info, "settings document arrived or the settings wait ran out");
    StartLoadOnce();
    m_hasGameSettings = true;
}

void SplashScreenInterface::DisableSplash() {
    LogSplash(eng::LogLevel::Info, "splash closed");
    m_splashHasFinished = true;
    if (m_hasGameSettings) StartLoadOnce();
}

void SplashScreenInterface::LoadScene() {
    StartLoadOnce();
}

// The flag is set before the load begins and never cleared, so whichever trigger comes first wins,
// and a failed load is not retried.
void SplashScreenInterface::StartLoadOnce() {
    if (m_sceneIsLoading) return;
    m_sceneIsLoading = true;
    LoadMainScene();
}

void SplashScreenInterface::LoadMainScene() {
    // Subscribed before the load is requested, so a canvas registered at any point of the load is
    // noticed.
    if (m_waitForCanvasOverride && !m_canvasSubscribed) {
        m_canvasSubscribed = true;
        CoreEvents::OnCanvasChanged.Subscribe(this, &SplashScreenInterface::SendCompletedEvent);
    }
    LogSplash(eng::LogLevel::Info, "loading " + m_mainSceneName + " behind the splash");
    m_asyncOperation = eng::SceneManager::Get().LoadSceneAsync(m_mainSceneName, eng::SceneLoadMode::Single);
    // Without this hold the scene could replace the current one while the splash is still showing.
    m_asyncOperation->SetAllowActivation(false);
    if (m_asyncOperation->Failed()) {
        // No scene will ever register a canvas or reach the gate: end the splash rather than hang on it.
        LogSplash(eng::LogLevel::Error, "the main scene " + m_mainSceneName + " cannot be loaded");
        SendCompletedEvent();
        return;
    }
    // The name is copied into the callback, so it needs nothing from this component, which may be
    // gone when the load completes.
    m_asyncOperation->OnCompleted([name = m_mainSceneName](eng::AsyncSceneLoad& operation) {
        if (!operation.Failed()) LogSplash(eng::LogLevel::Info, "scene changed to " + name);
    });
    StartRoutine(WaitForSplashOrGameSettings());
}

eng::Routine SplashScreenInterface::WaitForSplashOrGameSettings() {
    // The slowest condition decides: with settings at 0.5 s, the splash closed at 2.0 s and
    // progress 0.9 at 3.1 s, activation is allowed at the first check after 3.1 s. Waiting for 1.0
    // would never end, since progress stops at the gate until activation is allowed.
    while (!(m_hasGameSettings && m_splashHasFinished && m_asyncOperation->Progress() >= SPLASH_LOAD_VALUE))
        co_await eng::NextFrame();
    OnSceneLoadFinished();
}

void SplashScreenInterface::OnSceneLoadFinished() {
    LogSplash(eng::LogLevel::Info, "activating " + m_mainSceneName);
    m_asyncOperation->SetAllowActivation(true);
    // With the override on, completion waits for the canvas event instead; otherwise it is
    // announced right after permission is given, without waiting for the scene to become active.
    if (!m_waitForCanvasOverride) SendCompletedEvent();
}

void SplashScreenInterface::SendCompletedEvent() {
    // A canvas change raised by a listener of the completion must not announce it twice.
    if (m_completed) return;
    // Set before the event is sent, because the canvas subscription is still live while listeners
    // run.
    m_completed = true;
    if (Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore()) gameCore->UnregisterObject(this);
    LogSplash(eng::LogLevel::Info, "splash completed");
    CoreEvents::SendOnSplashScreenCompleted(true);
    if (m_canvasSubscribed) {
        m_canvasSubscribed = false;
        CoreEvents::OnCanvasChanged.Unsubscribe(this, &SplashScreenInterface::SendCompletedEvent);
    }
    const Umbrella::CoreAccess* core = Umbrella::Core();
    // Read after the event, so the log shows the queue as the completion listeners left it.
    const EventsQueue* queue = core ? core->EventsQueue() : nullptr;
    if (queue && queue->IsQueueActive())
        LogSplash(eng::LogLevel::Info,
                  "start-up popup queue open, " + std::to_string(queue->QueuedCount()) + " more waiting");
}

void SplashScreenInterface::OnDestroy() {
    if (m_subscribed) {
        m_subscribed = false;
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
            this, &SplashScreenInterface::OnGameSettingsReceived);
        ZVGameCore::ZVLoadGameSettings::OnTimerRunOut.Unsubscribe(
            this, &SplashScreenInterface::OnGameSettingsReceived);
    }
    // A destroyed subscriber must not stay on the hub either.
    if (m_canvasSubscribed) {
        m_canvasSubscribed = false;
        CoreEvents::OnCanvasChanged.Unsubscribe(this, &SplashScreenInterface::SendCompletedEvent);
    }
}

} // namespace ZVCore
