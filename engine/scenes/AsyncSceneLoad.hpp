// A scene load or unload that completes in a later scene-load phase; shared between the scene manager
// and whoever asked for it. Main thread only. Needs eng_core (logging).
#pragma once

#include "engine/scenes/SceneLoadMode.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class AsyncSceneLoad {
public:
    using Callback = std::function<void(AsyncSceneLoad&)>;

    AsyncSceneLoad(const AsyncSceneLoad&) = delete;
    AsyncSceneLoad& operator=(const AsyncSceneLoad&) = delete;

    [[nodiscard]] const std::string& SceneName() const noexcept { return m_sceneName; }
    [[nodiscard]] SceneLoadMode Mode() const noexcept { return m_mode; }
    [[nodiscard]] bool IsUnload() const noexcept { return m_unload; }

    // A load rises to 0.9 over its simulated load time and holds there while activation is not allowed;
    // 1 once done. A failed operation stays at 0.
    [[nodiscard]] float Progress() const noexcept { return m_progress; }
    [[nodiscard]] bool IsDone() const noexcept { return m_done; }
    // Done without effect: the scene is not in the build, or there was nothing to unload.
    [[nodiscard]] bool Failed() const noexcept { return m_failed; }

    // Allowed by default. While false, a loaded scene is held back and the old scene's objects stay.
    [[nodiscard]] bool AllowActivation() const noexcept { return m_allowActivation; }
    void SetAllowActivation(bool allow) noexcept { m_allowActivation = allow; }

    // Called once when the operation ends, failed or not (at once when it already has).
    void OnCompleted(Callback callback);

private:
    friend class SceneManager;

    AsyncSceneLoad(std::string sceneName, SceneLoadMode mode, bool unload)
        : m_sceneName(std::move(sceneName)), m_mode(mode), m_unload(unload) {}
    [[nodiscard]] static std::shared_ptr<AsyncSceneLoad> Make(std::string sceneName, SceneLoadMode mode,
                                                              bool unload);
    void SetProgress(float progress) noexcept {
        if (!m_done) m_progress = progress;
    }
    void Finish(bool failed);
    void Abandon() noexcept { m_callbacks.clear(); }

    std::string m_sceneName;
    SceneLoadMode m_mode;
    bool m_unload;
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
    bool m_allowActivation = true;
    std::vector<Callback> m_callbacks;
};

} // namespace eng
