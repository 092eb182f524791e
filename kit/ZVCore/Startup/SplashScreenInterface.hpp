// The splash: shows the splash popup, loads the main scene behind it once the settings document arrived
// (or the settings wait ran out), lets it activate after the splash and 90 % progress, and announces the
// end of the splash, which opens the start-up popup queue. A component on Bootstrap's object. Needs
// eng_core, eng_routines, eng_scenes and the facade's core and game-core areas.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"

#include <memory>
#include <string>

namespace eng {
class AsyncSceneLoad;
}

namespace ZVCore {

class SplashScreenInterface : public eng::Component {
public:
    // The progress at which the engine holds a load whose activation is not allowed yet.
    static constexpr float SPLASH_LOAD_VALUE = 0.9f;
    static constexpr const char* LOG_CATEGORY = "splash";

    // Editor-set.
    std::string m_mainSceneName = "MainScene";
    float m_splashLength = 2.0f;
    // Its root carries a SplashScreenUI.
    eng::Template m_splashScreenPrefab;
    // Announce completion only when the main scene registers its canvas.
    bool m_waitForCanvasOverride = true;

    // Called by Bootstrap during start-up.
    void Initialise();
    // Starts the main scene load unless it has started (for editor bindings).
    void LoadScene();
    [[nodiscard]] const eng::Template& GetSplashPrefab() const noexcept { return m_splashScreenPrefab; }

    [[nodiscard]] bool HasGameSettings() const noexcept { return m_hasGameSettings; }
    [[nodiscard]] bool SplashHasFinished() const noexcept { return m_splashHasFinished; }
    [[nodiscard]] bool SceneIsLoading() const noexcept { return m_sceneIsLoading; }
    // The main scene's load; none before it started.
    [[nodiscard]] const std::shared_ptr<eng::AsyncSceneLoad>& AsyncOperation() const noexcept {
        return m_asyncOperation;
    }

protected:
    void OnDestroy() override;

private:
    void StartSplash();
    void OnGameSettingsReceived();
    void DisableSplash();
    void StartLoadOnce();
    void LoadMainScene();
    eng::Routine WaitForSplashOrGameSettings();
    void OnSceneLoadFinished();
    void SendCompletedEvent();

    bool m_hasGameSettings = false;
    bool m_splashHasFinished = false;
    bool m_sceneIsLoading = false;
    bool m_subscribed = false;
    bool m_canvasSubscribed = false;
    bool m_completed = false;
    std::shared_ptr<eng::AsyncSceneLoad> m_asyncOperation;
};

} // namespace ZVCore
