// The scene manager: scenes registered as builder functions by name, and their single, additive and
// asynchronous loads and unloads, carried out in the frame's scene-load phase. One per Engine
// (Engine::Service<SceneManager>()). Main thread only. Needs eng_core.
//
// Loads and unloads asked for during frame F run in F's scene-load phase (asked for between frames:
// the next frame's), in request order; asynchronous ones also wait for their simulated load time and
// activation gate, and complete in request order among themselves. Each scene's builder runs inside a
// CreationBatch: the creation callbacks of its objects run when the builder returns, so they see every
// field the builder set. The first-frame callbacks of everything built in the phase follow, so all of
// them have run before F+1's routines resume.
//
// A loaded scene's objects carry its name as their Object::Scene(), except a second copy of a scene
// loaded while the first is still loaded, whose objects carry "<name>#2" (and so on); SceneNameOf()
// maps back to the name.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/scenes/AsyncSceneLoad.hpp"
#include "engine/scenes/SceneBuildContext.hpp"
#include "engine/scenes/SceneLoadMode.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SceneOptions {
    // Simulated load time of an asynchronous load, in unscaled seconds (3 frames at 60 fps).
    double loadSeconds = 0.05;
};

class SceneManager final : public EngineService {
public:
    using Builder = std::function<void(SceneBuildContext&)>;
    using SimpleBuilder = std::function<void()>;
    using LoadedListener = std::function<void(const std::string& sceneName, SceneLoadMode mode)>;
    using UnloadedListener = std::function<void(const std::string& sceneName)>;
    using ListenerId = std::uint64_t;

    // The manager of the current engine (made on first use). Needs a live Engine.
    [[nodiscard]] static SceneManager& Get();

    explicit SceneManager(Engine& engine);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // ---- registry ----
    // Registering a name again replaces its builder (loads already asked for keep the old one).
    void RegisterScene(std::string name, Builder builder, SceneOptions options = {});
    void RegisterScene(std::string name, SimpleBuilder builder, SceneOptions options = {});
    // The scene can be loaded.
    [[nodiscard]] bool IsSceneInBuild(std::string_view name) const;

    // ---- loaded scenes ----
    // Name of the active scene (new roots go there); empty before the first load.
    [[nodiscard]] std::string ActiveSceneName() const;
    // Makes the first loaded copy of `name` the active scene.
    bool SetActiveScene(std::string_view name);
    [[nodiscard]] bool IsSceneLoaded(std::string_view name) const;
    // Names of the loaded scenes in load order.
    [[nodiscard]] std::vector<std::string> LoadedSceneNames() const;
    // The name of the loaded scene `object` belongs to (its Object::Scene() when that is no loaded scene).
    [[nodiscard]] std::string SceneNameOf(const Object& object) const;

    // ---- loads ----
    // False (logged) when the scene is not in the build.
    bool LoadScene(std::string_view name);
    bool LoadSceneAdditive(std::string_view name);
    bool ReloadActiveScene();
    // Never null: a scene that is not in the build gives an operation that is already done and failed.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name,
                                                   SceneLoadMode mode = SceneLoadMode::Single);
    // Destroys the objects of the first loaded copy of `name` in a later scene-load phase. Fails (logged)
    // when no copy is loaded or about to be, and when it would unload the last loaded scene.
    std::shared_ptr<AsyncSceneLoad> UnloadSceneAsync(std::string_view name);

    // Memory-warning hook: nothing to free here; counted so callers can be checked.
    void ReleaseUnusedAssets() noexcept { ++m_releaseCount; }
    [[nodiscard]] int ReleaseUnusedAssetsCount() const noexcept { return m_releaseCount; }

    // ---- events ----
    // After a scene is built and its creation callbacks ran (before its first-frame callbacks).
    ListenerId AddSceneLoadedListener(LoadedListener listener);
    // After a scene's objects were destroyed (single loads unload every loaded scene first).
    ListenerId AddSceneUnloadedListener(UnloadedListener listener);
    void RemoveListener(ListenerId id);

private:
    struct Entry {
        Builder builder;
        SceneOptions options;
    };
    struct Loaded {
        std::string name;
        std::string key; // the objects' Object::Scene()
    };
    struct Request {
        bool unload = false;
        bool async = false;
        SceneLoadMode mode = SceneLoadMode::Single;
        std::string name;
        std::shared_ptr<const Entry> entry;
        std::shared_ptr<AsyncSceneLoad> operation;
        double requestedAt = 0.0; // unscaled time
    };

    std::shared_ptr<AsyncSceneLoad> Enqueue(std::string_view name, SceneLoadMode mode, bool async);
    void RunSceneLoads();
    // Refreshes an asynchronous load's progress; true when it may be carried out now.
    bool UpdateProgress(Request& request);
    void Execute(Request& request);
    void ExecuteLoad(Request& request);
    void ExecuteUnload(Request& request);
    void Build(const Entry& entry, const std::string& name, const std::string& key, SceneLoadMode mode);
    [[nodiscard]] std::string UniqueKey(const std::string& name) const;
    [[nodiscard]] const Loaded* FindLoaded(std::string_view name) const;
    void SetActiveKey(std::string key);
    void RaiseLoaded(const std::string& name, SceneLoadMode mode);
    void RaiseUnloaded(const std::string& name);

    Engine& m_engine;
    SystemId m_system = 0;
    std::map<std::string, std::shared_ptr<const Entry>, std::less<>> m_registry;
    std::vector<Loaded> m_loaded;
    std::string m_activeKey;
    std::vector<Request> m_queue;
    std::vector<std::pair<ListenerId, LoadedListener>> m_loadedListeners;
    std::vector<std::pair<ListenerId, UnloadedListener>> m_unloadedListeners;
    ListenerId m_nextListener = 1;
    int m_releaseCount = 0;
};

} // namespace eng
