// The engine: owns the scene objects, the clock and the frame loop, and lets other modules hook
// into the frame's phases. One instance at a time (tests and hosts construct it).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/time/Clock.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace eng {

class Object;
class Component;

// Where a system runs inside RunFrame. One frame, in this order:
//  1  platform messages      queued focus/pause/quit/bridge messages are delivered, then PlatformMessages
//  2  fixed steps            while the scaled-time accumulator holds a step (capped by the catch-up
//                            limit): components' OnFixedStep, then FixedStep systems (routines waiting
//                            for the next fixed step resume here), then PhysicsStep systems (one world
//                            step). Time::DeltaTime() reads the fixed step inside.
//  3  input                  Input systems (pointer and key sampling)
//  4  updates                PreUpdate systems (HTTP poll, main-thread dispatchers), pending
//                            OnFirstFrame callbacks, components' OnUpdate, then Update systems
//  5  routines               Routines systems: routines waiting for the next frame, seconds or a
//                            condition resume
//  6  late updates           components' OnLateUpdate, then LateUpdate systems
//  7  rendering              Render systems (window host only)
//  8  end of frame           EndOfFrame systems: end-of-frame routines first, then e.g. the store commit
//  9  deferred destruction   due delayed destroys, then OnDisable/OnDestroy and release of everything
//                            destroyed this frame; then Destruction systems
// 10  scene loads            SceneLoads systems (the scene manager builds requested scenes in request
//                            order), then pending OnFirstFrame callbacks (so they run before the next
//                            frame's routines)
enum class Phase : std::uint8_t {
    PlatformMessages,
    FixedStep,
    PhysicsStep,
    Input,
    PreUpdate,
    Update,
    Routines,
    LateUpdate,
    Render,
    EndOfFrame,
    Destruction,
    SceneLoads,
    COUNT,
    Idle = COUNT, // outside RunFrame
};

[[nodiscard]] std::string_view PhaseName(Phase phase);

// A module that lives as long as the engine (one per type); see Engine::Service.
class EngineService {
public:
    virtual ~EngineService() = default;
    // A component that asked for it (routine owners) was destroyed or left the active hierarchy.
    virtual void OnComponentStopped(Component& /*component*/) {}
};

struct EngineOptions {
    // Null: a VirtualClock advanced by RunFrame(dt).
    std::unique_ptr<Clock> clock;
    float fixedDeltaTime = 0.01f;
    // At most this much scaled time is run as fixed steps in one frame; the rest is dropped.
    float maxFixedCatchUp = 0.25f;
    // Device epoch (UTC ms) at start-up; unset: the system clock (with a virtual clock the epoch then
    // advances with virtual time from the system time at construction).
    std::optional<std::int64_t> epochMs;
    // Local UTC offset; unset: the machine's.
    std::optional<int> utcOffsetSeconds;
};

using SystemId = std::uint64_t;

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    // Everything still alive gets OnDisable/OnDestroy (so whatever components call into must outlive
    // the engine), then the services go, unfinished routines with them.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine, or nullptr.
    [[nodiscard]] static Engine* Current() noexcept;

    // ---- frame loop ----
    // Runs one frame of `dt` real seconds (negative or NaN reads as 0). A virtual clock advances by dt.
    void RunFrame(double dt);
    // Real-clock hosts: dt measured on the clock since the previous frame, capped at 1/3 s.
    void RunFrame();
    void RunFrames(int count, double dt);
    // Frames of `dt` until at least `seconds` of frame time have run.
    void RunFor(double seconds, double dt);
    [[nodiscard]] Phase CurrentPhase() const noexcept { return m_phase; }
    [[nodiscard]] Clock& GetClock() noexcept { return *m_clock; }
    // The clock when it is virtual (tests advance it to simulate stalls), else nullptr.
    [[nodiscard]] VirtualClock* GetVirtualClock() noexcept;

    // Systems run in their phase by ascending `order`, then registration order. One added during its
    // phase first runs the next time that phase runs; a removed one never runs again.
    SystemId AddSystem(Phase phase, std::string name, std::function<void()> run, int order = 0);
    void RemoveSystem(SystemId id);
    // Run once, at the start of each engine's first frame (e.g. dispatchers that create themselves).
    static void RegisterStartupHook(std::string name, std::function<void()> hook);
    static void ClearStartupHooks();

    // ---- platform messages (thread-safe to post; delivered in phase 1 in post order) ----
    // The engine posts nothing by itself: in particular no focus(true) at launch.
    void PostFocus(bool focused);
    void PostPause(bool paused);
    void PostQuit();
    // Delivered to OnMessage of the components of every active object with that name.
    void PostMessage(std::string objectName, std::string method, std::string argument);
    // Set once a quit was delivered.
    [[nodiscard]] bool QuitRequested() const noexcept { return m_quitDelivered; }

    // ---- objects and scenes ----
    // `parent` null: a root in `scene` (default: DefaultScene()). With a parent, the parent's scene.
    Object& CreateObject(std::string name, Object* parent = nullptr);
    Object& CreateObjectInScene(std::string name, const std::string& scene);
    // Scene new roots go to (the scene manager keeps it on the active scene).
    void SetDefaultScene(std::string scene) { m_defaultScene = std::move(scene); }
    [[nodiscard]] const std::string& DefaultScene() const noexcept { return m_defaultScene; }
    [[nodiscard]] std::span<Object* const> Roots() const noexcept { return m_roots; }
    // Depth-first in root order; inactive ones only when includeInactive.
    [[nodiscard]] Object* FindObject(std::string_view name, bool includeInactive = false) const;
    // Destroys the non-persistent roots of one scene (or of every scene). `immediate` runs the
    // destruction callbacks and releases now (scene manager, phase 10); otherwise as Destroy().
    void DestroySceneObjects(std::string_view scene, bool immediate);
    void DestroyAllNonPersistent(bool immediate);
    // Runs queued OnFirstFrame callbacks now (the scene manager calls it after each load).
    void RunPendingFirstFrames();
    // Carries out requested destructions now (what phase 9 does, without the delayed ones).
    void FlushDestroyed();

    // ---- services ----
    // The engine's one T (constructed from Engine& on first use; destroyed after all objects).
    template <class T> T& Service() {
        for (auto& [type, service] : m_services) {
            if (type == typeid(T)) return static_cast<T&>(*service);
        }
        auto owned = std::make_unique<T>(*this);
        T& service = *owned;
        m_services.emplace_back(typeid(T), std::move(owned));
        return service;
    }
    template <class T> [[nodiscard]] T* FindService() noexcept {
        for (auto& [type, service] : m_services) {
            if (type == typeid(T)) return static_cast<T*>(service.get());
        }
        return nullptr;
    }

private:
    friend class Object;
    friend class Component;
    friend void Destroy(Object*);
    friend void Destroy(Object*, float);
    friend void Destroy(Component*);
    friend void Destroy(Component*, float);
    friend void DestroyImmediate(Object*);
    friend void DestroyImmediate(Component*);

    struct System {
        SystemId id;
        std::string name;
        std::function<void()> run;
        int order;
    };
    struct Message {
        enum class Kind { Focus, Pause, Quit, Bridge } kind;
        bool flag = false;
        std::string objectName;
        std::string method;
        std::string argument;
    };
    struct DelayedDestroy {
        Handle<Object> object;
        Handle<Component> component;
        double due;
    };

    void RunFrameAt(double dt, bool advanceClock);
    void RunPhase(Phase phase);
    void MergePendingSystems(Phase phase);
    void DeliverMessages();
    void RunFixedSteps(double scaledDt);
    enum class ListKind { Update, LateUpdate, FixedStep };
    void RunList(std::vector<Component*>& list, ListKind kind);

    // Objects and components.
    Object& NewObject(std::string name, Object* parent, const std::string& scene);
    void RegisterComponent(Object& owner, std::unique_ptr<Component> component);
    void Reconcile(Component& component);
    void RefreshActivity(Object& root);
    bool Reparent(Object& object, Object* parent, bool keepWorldPosition);
    void QueueFirstFrame(Component& component);
    void AddToRunLists(Component& component);
    std::vector<Object*>& SiblingsOf(Object& object);
    void DetachForDestroy(Object& object);
    void NotifyHierarchyChanged(Object& object, bool subtree);
    void NotifyStopped(Component& component);
    template <class Fn> void ForEachPlatformReceiver(Fn&& fn);

    // Destruction.
    void MarkDestroyed(Object& object);
    void MarkDestroyed(Component& component);
    void RequestDestroy(Object* object);
    void RequestDestroy(Component* component);
    void DestroyDelayed(Object* object, Component* component, float delaySeconds);
    void DestroyNow(std::vector<Object*> objects, std::vector<Component*> components);
    void ProcessDelayedDestroys();
    void ProcessDestroyQueues();
    void CarryOut(const std::vector<Component*>& components, const std::vector<Object*>& objects);
    void ReleaseObjectTree(Object& object);
    void ForgetListEntriesOfDestroyed();

    std::unique_ptr<Clock> m_clock;
    Phase m_phase = Phase::Idle;
    bool m_inFrame = false;
    bool m_startupHooksRun = false;
    double m_lastClockNow = 0.0;
    double m_startClock = 0.0;
    double m_fixedAccumulator = 0.0;

    std::vector<System> m_systems[static_cast<int>(Phase::COUNT)];
    std::vector<std::pair<Phase, System>> m_pendingSystems;
    std::vector<SystemId> m_removedSystems;
    SystemId m_nextSystemId = 1;

    std::mutex m_messageMutex;
    std::vector<Message> m_messages;
    bool m_quitDelivered = false;

    std::vector<std::unique_ptr<Object>> m_objectStore; // indexed like detail::g_objectSlots
    std::vector<std::uint32_t> m_freeObjectSlots;
    std::vector<std::uint32_t> m_freeComponentSlots;
    std::vector<Object*> m_roots;
    std::string m_defaultScene;

    std::vector<Component*> m_firstFrameQueue;
    std::vector<Component*> m_updateList;
    std::vector<Component*> m_lateUpdateList;
    std::vector<Component*> m_fixedStepList;

    bool m_runningFirstFrames = false;

    std::vector<Object*> m_destroyedObjects;       // marked roots of destroyed subtrees
    std::vector<Component*> m_destroyedComponents; // individually destroyed components
    std::vector<DelayedDestroy> m_delayed;

    int m_batchDepth = 0;
    std::vector<Handle<Component>> m_batch;

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineService>>> m_services;

    friend class CreationBatch;
};

// While alive, components added anywhere are only attached; their OnCreate/OnEnable run, in the order
// they were added, when the outermost batch ends. Template builders use it so that creation callbacks
// see the fields the builder set after AddComponent.
class CreationBatch {
public:
    CreationBatch();
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

private:
    Engine* m_engine;
};

} // namespace eng
