/*
 * Keeps scenes as named builders and queues load and unload requests for the engine's scene-load
 * phase. RunSceneLoads picks what is ready and hands it to ExecuteLoad or ExecuteUnload, which
 * change m_loaded, build or destroy objects, raise events and finish the operation last. Callbacks
 * may ask for more loads on the way, so requests leave the queue before they run and listeners are
 * called from copies. m_activeKey and the engine's default scene move together, except while Build
 * points the default at the scene under construction.
 */
#include "engine/scenes/SceneManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace eng {
namespace {

// An asynchronous load whose time is up reads 0.9 until it is carried out; the rest belongs to
// activation.
constexpr float ACTIVATION_PROGRESS = 0.9f;
// Loads that keep asking for more loads from their own callbacks are cut off here; the rest waits.
constexpr int MAX_LOADS_PER_FRAME = 64;
constexpr int MAX_PASSES = 8;

// Runs builders and listeners so that an exception ends in the log and the load still goes on to
// its remaining steps.
template <class Fn> void Guarded(std::string_view what, Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, "scenes", std::string(what) + " threw: " + error.what());
    } catch (...) {
        Log(LogLevel::Error, "scenes", std::string(what) + " threw");
    }
}

} // namespace

SceneManager& SceneManager::Get() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log(LogLevel::Error, "scenes", "the scene manager needs a live Engine");
        std::abort();
    }
    return engine->Service<SceneManager>();
}

// m_activeKey starts as the engine's own default scene, which matches no entry in m_loaded, so
// ActiveSceneName is empty until a scene is loaded.
SceneManager::SceneManager(Engine& engine) : m_engine(engine), m_activeKey(engine.DefaultScene()) {
    m_system = m_engine.AddSystem(Phase::SceneLoads, "scene loads", [this] { RunSceneLoads(); });
}

// The system's callback holds this, so it has to leave the engine before the manager is gone.
SceneManager::~SceneManager() {
    m_engine.RemoveSystem(m_system);
}

// ---- registry ----

void SceneManager::RegisterScene(std::string name, Builder builder, SceneOptions options) {
    if (!builder) {
        Log(LogLevel::Warning, "scenes", "scene " + name + " registered without a builder");
        return;
    }
    // A new shared entry replaces the old one instead of editing it, because queued requests share
    // ownership of the entry they were made with.
    m_registry[std::move(name)] = std::make_shared<const Entry>(Entry{std::move(builder), options});
}

void SceneManager::RegisterScene(std::string name, SimpleBuilder builder, SceneOptions options) {
    // Tested before wrapping: the lambda below makes a non-empty Builder even around an empty
    // function, so the other overload could not notice.
    if (!builder) {
        Log(LogLevel::Warning, "scenes", "scene " + name + " registered without a builder");
        return;
    }
    RegisterScene(std::move(name), Builder([builder = std::move(builder)](SceneBuildContext&) { builder(); }),
                  options);
}

bool SceneManager::IsSceneInBuild(std::string_view name) const {
    return m_registry.find(name) != m_registry.end();
}

// ---- loaded scenes ----

const SceneManager::Loaded* SceneManager::FindLoaded(std::string_view name) const {
    // Names come before keys: with two copies of Level loaded, Level finds the older one, while
    // Level#2 misses here and is found by key below. The pointer goes stale when m_loaded changes.
    for (const Loaded& loaded : m_loaded) {
        if (loaded.name == name) return &loaded;
    }
    for (const Loaded& loaded : m_loaded) {
        if (loaded.key == name) return &loaded;
    }
    return nullptr;
}

std::string SceneManager::ActiveSceneName() const {
    for (const Loaded& loaded : m_loaded) {
        if (loaded.key == m_activeKey) return loaded.name;
    }
    return {};
}

bool SceneManager::SetActiveScene(std::string_view name) {
    const Loaded* target = FindLoaded(name);
    if (!target) return false;
    SetActiveKey(target->key);
    return true;
}

bool SceneManager::IsSceneLoaded(std::string_view name) const {
    return FindLoaded(name) != nullptr;
}

std::vector<std::string> SceneManager::LoadedSceneNames() const {
    std::vector<std::string> names;
    names.reserve(m_loaded.size());
    for (const Loaded& loaded : m_loaded)
        names.push_back(loaded.name);
    return names;
}

std::string SceneManager::SceneNameOf(const Object& object) const {
    for (const Loaded& loaded : m_loaded) {
        if (loaded.key == object.Scene()) return loaded.name;
    }
    return object.Scene();
}

void SceneManager::SetActiveKey(std::string key) {
    m_activeKey = std::move(key);
    m_engine.SetDefaultScene(m_activeKey);
}

// The first copy gets the plain name and later ones the lowest free number from 2: with Level and
// Level#3 loaded, the next is Level#2. Keys must differ because objects are destroyed by key.
std::string SceneManager::UniqueKey(const std::string& name) const {
    const auto used = [this](const std::string& key) {
        return std::any_of(m_loaded.begin(), m_loaded.end(),
                           [&](const Loaded& loaded) { return loaded.key == key; });
    };
    if (!used(name)) return name;
    for (int copy = 2;; ++copy) {
        std::string key = name + "#" + std::to_string(copy);
        if (!used(key)) return key;
    }
}

// ---- requests ----

std::shared_ptr<AsyncSceneLoad> SceneManager::Enqueue(std::string_view name, SceneLoadMode mode, bool async) {
    std::shared_ptr<AsyncSceneLoad> operation = AsyncSceneLoad::Make(std::string(name), mode, false);
    const auto entry = m_registry.find(name);
    if (entry == m_registry.end()) {
        Log(LogLevel::Error, "scenes", "scene " + std::string(name) + " is not in the build");
        operation->Finish(true);
        return operation;
    }
    m_queue.push_back(
        {false, async, mode, std::string(name), entry->second, operation, Time::UnscaledTime()});
    return operation;
}

// True means the request was queued; the scene is built later, in the scene-load phase.
bool SceneManager::LoadScene(std::string_view name) {
    return !Enqueue(name, SceneLoadMode::Single, false)->Failed();
}

bool SceneManager::LoadSceneAdditive(std::string_view name) {
    return !Enqueue(name, SceneLoadMode::Additive, false)->Failed();
}

bool SceneManager::ReloadActiveScene() {
    const std::string active = ActiveSceneName();
    if (active.empty()) {
        Log(LogLevel::Error, "scenes", "no active scene to reload");
        return false;
    }
    return LoadScene(active);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(std::string_view name, SceneLoadMode mode) {
    return Enqueue(name, mode, true);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::UnloadSceneAsync(std::string_view name) {
    std::shared_ptr<AsyncSceneLoad> operation =
        AsyncSceneLoad::Make(std::string(name), SceneLoadMode::Additive, true);
    // A load still in the queue counts, so an unload can be asked for right after its load;
    // ExecuteUnload looks again when its turn comes.
    const bool coming = std::any_of(m_queue.begin(), m_queue.end(), [&](const Request& request) {
        return !request.unload && request.name == name;
    });
    if (!FindLoaded(name) && !coming) {
        Log(LogLevel::Warning, "scenes", "scene " + std::string(name) + " is not loaded; nothing to unload");
        operation->Finish(true);
        return operation;
    }
    m_queue.push_back(
        {true, true, SceneLoadMode::Additive, std::string(name), nullptr, operation, Time::UnscaledTime()});
    return operation;
}

// ---- the scene-load phase ----

bool SceneManager::UpdateProgress(Request& request) {
    if (request.unload || !request.async) return true;
    const double loadSeconds = request.entry->options.loadSeconds;
    const double elapsed = Time::UnscaledTime() - request.requestedAt;
    // Written as a negation so that zero, negative and NaN times count as loaded. The small
    // tolerance keeps frame times that add up to just under loadSeconds from costing another
    // frame.
    const bool loaded = !(loadSeconds > 0.0) || elapsed + 1e-9 >= loadSeconds;
    const double fraction = loaded ? 1.0 : std::clamp(elapsed / loadSeconds, 0.0, 1.0);
    // Halfway through a load of 0.05 seconds, at 0.025, the fraction is 0.5 and progress reads
    // 0.45.
    request.operation->SetProgress(ACTIVATION_PROGRESS * static_cast<float>(fraction));
    return loaded && request.operation->AllowActivation();
}

void SceneManager::RunSceneLoads() {
    int executed = 0;
    for (int pass = 0; pass < MAX_PASSES && !m_queue.empty(); ++pass) {
        bool any = false;
        bool asyncWaiting = false;
        // Requests made by the callbacks of a load join this pass (the index runs on past them).
        for (std::size_t i = 0; i < m_queue.size();) {
            if (m_queue[i].async) {
                const bool ready = UpdateProgress(m_queue[i]);
                // Once one asynchronous request waits, later asynchronous ones wait as well,
                // unloads included, which keeps them in request order. Synchronous requests
                // further back still run.
                if (asyncWaiting || !ready) {
                    asyncWaiting = true;
                    ++i;
                    continue;
                }
            }
            if (executed >= MAX_LOADS_PER_FRAME) {
                Log(LogLevel::Warning, "scenes", "too many scene loads in one frame; the rest waits");
                return;
            }
            // Moved out and erased first: callbacks run by Execute may append to m_queue and
            // reallocate it. The index stays put because the next request slides into its place.
            Request request = std::move(m_queue[i]);
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
            Execute(request);
            ++executed;
            any = true;
        }
        if (!any) break;
        // First-frame callbacks of everything built; loads they ask for run in the next pass.
        m_engine.RunPendingFirstFrames();
    }
}

void SceneManager::Execute(Request& request) {
    if (request.unload) {
        ExecuteUnload(request);
    } else {
        ExecuteLoad(request);
    }
}

void SceneManager::ExecuteLoad(Request& request) {
    std::string key;
    if (request.mode == SceneLoadMode::Single) {
        // The list is emptied before anything is destroyed, so destruction callbacks and unloaded
        // listeners see no loaded scene, and the plain name is free as the new key.
        std::vector<Loaded> previous;
        previous.swap(m_loaded);
        m_engine.DestroyAllNonPersistent(true);
        for (const Loaded& loaded : previous)
            RaiseUnloaded(loaded.name);
        key = request.name;
        m_loaded.push_back({request.name, key});
        SetActiveKey(key);
        Time::MarkLevelLoad();
    } else {
        key = UniqueKey(request.name);
        m_loaded.push_back({request.name, key});
        // An additive load into an empty list has no active scene beside it, so it becomes the
        // active one.
        if (m_loaded.size() == 1) SetActiveKey(key);
    }
    Build(*request.entry, request.name, key, request.mode);
    RaiseLoaded(request.name, request.mode);
    request.operation->Finish(false);
}

void SceneManager::ExecuteUnload(Request& request) {
    const Loaded* target = FindLoaded(request.name);
    if (!target) {
        Log(LogLevel::Warning, "scenes", "scene " + request.name + " is not loaded; nothing to unload");
        request.operation->Finish(true);
        return;
    }
    if (m_loaded.size() == 1) {
        Log(LogLevel::Warning, "scenes", "the last loaded scene (" + request.name + ") cannot be unloaded");
        request.operation->Finish(true);
        return;
    }
    // A copy, because the erase below invalidates target.
    const Loaded unloaded = *target;
    std::erase_if(m_loaded, [&](const Loaded& loaded) { return loaded.key == unloaded.key; });
    // The oldest remaining scene takes over before the objects go, so the default scene no longer
    // names the one being removed.
    if (unloaded.key == m_activeKey) SetActiveKey(m_loaded.front().key);
    m_engine.DestroySceneObjects(unloaded.key, true);
    RaiseUnloaded(unloaded.name);
    request.operation->Finish(false);
}

void SceneManager::Build(const Entry& entry, const std::string& name, const std::string& key,
                         SceneLoadMode mode) {
    // Objects made without naming a scene land in the default one, hence the switch. The batch
    // closes before the default is restored, so objects made by creation callbacks land here as
    // well.
    m_engine.SetDefaultScene(key);
    {
        // Creation callbacks run when the builder is done, so they see what it set up.
        CreationBatch batch;
        SceneBuildContext context(m_engine, name, key, mode);
        // A builder that throws leaves the scene loaded with what it had made so far, and the load
        // still finishes as not failed.
        Guarded("builder of scene " + name, [&] { entry.builder(context); });
    }
    // Read from the field, not from a value saved above, so that a builder calling SetActiveScene
    // keeps its choice.
    m_engine.SetDefaultScene(m_activeKey);
}

// ---- events ----

SceneManager::ListenerId SceneManager::AddSceneLoadedListener(LoadedListener listener) {
    if (!listener) return 0;
    const ListenerId id = m_nextListener++;
    m_loadedListeners.emplace_back(id, std::move(listener));
    return id;
}

SceneManager::ListenerId SceneManager::AddSceneUnloadedListener(UnloadedListener listener) {
    if (!listener) return 0;
    const ListenerId id = m_nextListener++;
    m_unloadedListeners.emplace_back(id, std::move(listener));
    return id;
}

// Both lists draw ids from one counter, so an id matches at most one entry.
void SceneManager::RemoveListener(ListenerId id) {
    std::erase_if(m_loadedListeners, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(m_unloadedListeners, [id](const auto& entry) { return entry.first == id; });
}

void SceneManager::RaiseLoaded(const std::string& name, SceneLoadMode mode) {
    // A copy keeps the loop valid when a listener adds or removes listeners; one removed during
    // the round is still called in it.
    const auto listeners = m_loadedListeners;
    for (const auto& entry : listeners)
        Guarded("scene-loaded listener", [&] { entry.second(name, mode); });
}

void SceneManager::RaiseUnloaded(const std::string& name) {
    const auto listeners = m_unloadedListeners;
    for (const auto& entry : listeners)
        Guarded("scene-unloaded listener", [&] { entry.second(name); });
}

} // namespace eng
