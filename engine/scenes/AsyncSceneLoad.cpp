/*
 * Runs completion callbacks for a scene load or unload. OnCompleted stores them until Finish sets
 * the outcome and calls them in order, or runs one at once when the operation is already done;
 * Notify logs what a callback throws.
 */
#include "engine/scenes/AsyncSceneLoad.hpp"

#include "engine/core/Log.hpp"

#include <exception>

namespace eng {
namespace {

void Notify(const AsyncSceneLoad::Callback& callback, AsyncSceneLoad& operation) noexcept {
    try {
        callback(operation);
    } catch (const std::exception& error) {
        Log(LogLevel::Error, "scenes",
            "completion callback of " + operation.SceneName() + " threw: " + error.what());
    } catch (...) {
        Log(LogLevel::Error, "scenes", "completion callback of " + operation.SceneName() + " threw");
    }
}

} // namespace

std::shared_ptr<AsyncSceneLoad> AsyncSceneLoad::Make(std::string sceneName, SceneLoadMode mode, bool unload) {
    return std::shared_ptr<AsyncSceneLoad>(new AsyncSceneLoad(std::move(sceneName), mode, unload));
}

void AsyncSceneLoad::OnCompleted(Callback callback) {
    if (!callback) return;
    if (m_done) {
        Notify(callback, *this);
        return;
    }
    m_callbacks.push_back(std::move(callback));
}

void AsyncSceneLoad::Finish(bool failed) {
    if (m_done) return;
    // Set before the callbacks run, so one that calls OnCompleted is served at once and a nested
    // Finish does nothing.
    m_done = true;
    m_failed = failed;
    m_progress = failed ? 0.0f : 1.0f;
    std::vector<Callback> callbacks;
    callbacks.swap(m_callbacks);
    for (const Callback& callback : callbacks)
        Notify(callback, *this);
}

} // namespace eng
