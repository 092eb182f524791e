/*
 * Drives the scene through frames: each frame advances the time state, delivers queued messages,
 * runs as many fixed steps as are due, then updates, routines, late updates, rendering,
 * destruction and scene loads, with registered systems running inside each phase. Objects are
 * owned by slot index and linked into a tree through raw pointers; handles go stale as soon as a
 * target is marked destroyed, while its memory stays until its destruction callbacks have run.
 * Component callbacks for creation, enabling and disabling pass through Reconcile, which compares
 * flags with the wanted state. A newly enabled component goes through the first-frame queue before
 * it enters the per-frame lists. Callbacks may change the tree while it is being walked, so loops
 * work on handle snapshots or on lists whose entries are nulled and compacted later.
 */
#include "engine/core/Engine.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Clock.hpp"
#include "engine/time/TimeState.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>

namespace eng {
namespace {

// Set by the constructor and cleared at the very end of the destructor, so Destroy calls made from
// shutdown callbacks still find the engine.
Engine* s_current = nullptr;

// Caps a frame measured from the clock: after a five second stall the next frame advances by a
// third of a second. A dt passed in by the caller is not capped.
constexpr double MAX_MEASURED_DT = 1.0 / 3.0;
// Slack in seconds for sums of doubles, so an accumulator that rounding leaves a hair short of a
// full step still counts as full.
constexpr double TIME_EPSILON = 1e-9;
// Destruction callbacks that keep destroying more are cut off after this many rounds per frame.
constexpr int MAX_DESTROY_ROUNDS = 64;

struct StartupHook {
    std::string name;
    std::function<void()> run;
};

// Built on first use, so hooks can be registered from static initialisers before an engine exists.
// The list belongs to the process, not to an engine, so a later engine runs the same hooks again.
std::vector<StartupHook>& StartupHooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}

// Callbacks into game code never take the frame down: an escaping exception is logged.
template <class Fn> void Guarded(std::string_view what, std::string_view who, Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, "engine",
            std::string(what) + " of " + std::string(who) + " threw: " + error.what());
    } catch (...) {
        Log(LogLevel::Error, "engine", std::string(what) + " of " + std::string(who) + " threw");
    }
}

// The log line names the callback by its source text and the component by its dynamic type,
// because typeid on a polymorphic reference looks up the real class.
#define ENG_CALLBACK(component, call) Guarded(#call, typeid(component).name(), [&] { (component).call; })

// Takes the most recently freed index before growing the table. The generation is kept from the
// last retirement: if slot 5 was retired from generation 3, its next user gets {5, 4}, and an old
// {5, 3} no longer matches.
detail::SlotId AllocateSlot(std::vector<detail::Slot>& table, std::vector<std::uint32_t>& freeList,
                            void* target) {
    std::uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.size());
        table.emplace_back();
    }
    table[index].target = target;
    return {index, table[index].generation};
}

// The target is gone for every handle from here on; the index is reused once the memory is released.
void RetireSlot(std::vector<detail::Slot>& table, detail::SlotId id) {
    if (id.index >= table.size()) return;
    detail::Slot& slot = table[id.index];
    // A second retirement with the same id stops here, so it cannot invalidate a newer user of the
    // index.
    if (slot.generation != id.generation) return;
    slot.target = nullptr;
    // A counter that wraps to 0 moves on to 1, so retiring never leaves a slot at generation 0.
    if (++slot.generation == 0) slot.generation = 1;
}

// Writes the world pose into the local fields, which is right only if the object loses its parent
// straight afterwards. All three values are read before the first write, since each write changes
// what the world getters return.
void BakeWorldPose(Object& object) {
    Transform& transform = object.GetTransform();
    const glm::vec3 position = transform.Position();
    const glm::quat rotation = transform.Rotation();
    const glm::vec3 scale = transform.LossyScale();
    transform.SetLocalPositionAndRotation(position, rotation);
    transform.SetLocalScale(scale);
}

} // namespace

std::string_view PhaseName(Phase phase) {
    switch (phase) {
    case Phase::PlatformMessages:
        return "PlatformMessages";
    case Phase::FixedStep:
        return "FixedStep";
    case Phase::PhysicsStep:
        return "PhysicsStep";
    case Phase::Input:
        return "Input";
    case Phase::PreUpdate:
        return "PreUpdate";
    case Phase::Update:
        return "Update";
    case Phase::Routines:
        return "Routines";
    case Phase::LateUpdate:
        return "LateUpdate";
    case Phase::Render:
        return "Render";
    case Phase::EndOfFrame:
        return "EndOfFrame";
    case Phase::Destruction:
        return "Destruction";
    case Phase::SceneLoads:
        return "SceneLoads";
    case Phase::Idle:
        return "Idle";
    }
    return "?";
}

// ---- construction ----

Engine::Engine(EngineOptions options) {
    // The slot tables, the time state and the current pointer are shared by the whole process, so
    // a second engine would overwrite those of the first.
    if (s_current) {
        Log(LogLevel::Error, "engine", "only one Engine may be alive at a time");
        std::abort();
    }
    s_current = this;
    m_clock = options.clock ? std::move(options.clock) : std::make_unique<VirtualClock>();
    m_startClock = m_clock->Now();
    m_lastClockNow = m_startClock;

    Time::State& time = Time::Get();
    // The reset has to come before the setters below, or it would wipe the configured values.
    time = Time::State{};
    Time::SetFixedDeltaTime(options.fixedDeltaTime);
    Time::SetMaxFixedCatchUp(options.maxFixedCatchUp);
    // An explicit epoch wins. Without one, a virtual clock gets the system's wall time once at
    // start, and with another kind of clock the epoch is left alone.
    if (options.epochMs) {
        Time::SetEpochMs(*options.epochMs);
    } else if (GetVirtualClock()) {
        using namespace std::chrono;
        Time::SetEpochMs(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    }
    if (options.utcOffsetSeconds) Time::SetUtcOffsetSeconds(*options.utcOffsetSeconds);

    detail::g_objectSlots.clear();
    detail::g_componentSlots.clear();
}

Engine::~Engine() {
    // Everything still alive goes through its destruction callbacks, then the services go.
    std::vector<Object*> roots(m_roots.begin(), m_roots.end());
    // Objects go before services because marking a component with routines as destroyed calls into
    // each service. The queue pass that follows picks up whatever the destruction callbacks asked
    // to destroy.
    DestroyNow(std::move(roots), {});
    ProcessDestroyQueues();
    while (!m_services.empty())
        m_services.pop_back();
    // Services may have created objects while shutting down.
    std::vector<Object*> late(m_roots.begin(), m_roots.end());
    DestroyNow(std::move(late), {});
    ProcessDestroyQueues();

    // Cleared after the last destruction, since retiring a handle still writes to these tables.
    detail::g_objectSlots.clear();
    detail::g_componentSlots.clear();
    s_current = nullptr;
}

Engine* Engine::Current() noexcept {
    return s_current;
}

// Null when the engine was given a clock of another type.
VirtualClock* Engine::GetVirtualClock() noexcept {
    return dynamic_cast<VirtualClock*>(m_clock.get());
}

// ---- frame loop ----

void Engine::RunFrame(double dt) {
    RunFrameAt(dt, true);
}

void Engine::RunFrame() {
    const double now = m_clock->Now();
    // A clock that stepped backwards gives 0. The false flag leaves the clock alone, because it
    // has already moved by itself.
    RunFrameAt(std::clamp(now - m_lastClockNow, 0.0, MAX_MEASURED_DT), false);
}

void Engine::RunFrames(int count, double dt) {
    for (int i = 0; i < count; ++i)
        RunFrameAt(dt, true);
}

void Engine::RunFor(double seconds, double dt) {
    // Written as negated comparisons so that NaN is rejected as well.
    if (!(dt > 0.0) || !(seconds > 0.0)) return;
    // Rounds up to whole frames: 1.0 second at 0.3 gives 4. The small subtraction keeps a quotient
    // such as 3.0000000000000004 from costing a fourth frame.
    RunFrames(static_cast<int>(std::ceil(seconds / dt - 1e-9)), dt);
}

void Engine::RunFrameAt(double dt, bool advanceClock) {
    // The run lists and phase state cannot be entered twice, so a nested call from a callback or
    // system is refused.
    if (m_inFrame) {
        Log(LogLevel::Error, "engine", "RunFrame called inside a frame");
        return;
    }
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    m_inFrame = true;
    // The clock moves before it is read below, so realtime already includes this frame.
    if (advanceClock) m_clock->OnFrame(dt);

    Time::State& time = Time::Get();
    const double scaledDt = dt * time.timeScale;
    ++time.frameCount;
    time.unscaledDeltaTime = static_cast<float>(dt);
    time.deltaTime = static_cast<float>(scaledDt);
    time.scaledTime += scaledDt;
    time.unscaledTime += dt;
    // Also updated in frames with an explicit dt, so a later measured frame counts only the time
    // since this one.
    m_lastClockNow = m_clock->Now();
    time.realtime = m_lastClockNow - m_startClock;

    if (!m_startupHooksRun) {
        m_startupHooksRun = true;
        // Works on a copy, so a hook may register or clear hooks without disturbing the loop. A
        // hook registered from here on no longer runs in this engine, as the flag is already set.
        const std::vector<StartupHook> hooks = StartupHooks();
        for (const StartupHook& hook : hooks) {
            Guarded("startup hook", hook.name, hook.run);
        }
    }

    // Set by hand because the message callbacks run ahead of RunPhase, which would otherwise be
    // the one to set it. Update, LateUpdate and Destruction do the same.
    m_phase = Phase::PlatformMessages;
    DeliverMessages();
    RunPhase(Phase::PlatformMessages);

    RunFixedSteps(scaledDt);

    RunPhase(Phase::Input);

    RunPhase(Phase::PreUpdate);
    m_phase = Phase::Update;
    // Runs before the update list, so a component gets OnFirstFrame and its first OnUpdate in the
    // same frame.
    RunPendingFirstFrames();
    RunList(m_updateList, ListKind::Update);
    RunPhase(Phase::Update);

    RunPhase(Phase::Routines);

    m_phase = Phase::LateUpdate;
    RunList(m_lateUpdateList, ListKind::LateUpdate);
    RunPhase(Phase::LateUpdate);

    RunPhase(Phase::Render);
    RunPhase(Phase::EndOfFrame);

    m_phase = Phase::Destruction;
    // Expired delays go into the destroy queues first, so they are carried out in this frame and
    // not the next.
    ProcessDelayedDestroys();
    ProcessDestroyQueues();
    RunPhase(Phase::Destruction);

    RunPhase(Phase::SceneLoads);
    // Components created since the update phase, including those from scene loads, get
    // OnFirstFrame now but their first OnUpdate in the next frame.
    RunPendingFirstFrames();

    m_phase = Phase::Idle;
    m_inFrame = false;
}

// Carries unused time over between frames. With a 0.02 step, a frame of 0.05 runs two steps and
// keeps 0.01; another 0.05 makes 0.06 and runs three, provided the catch-up limit allows it.
void Engine::RunFixedSteps(double scaledDt) {
    Time::State& time = Time::Get();
    m_fixedAccumulator += scaledDt;
    double ran = 0.0;
    while (true) {
        // Read again for each step, because a callback may change the step length.
        const double step = time.fixedDeltaTime;
        if (m_fixedAccumulator + TIME_EPSILON < step) break;
        // With a 0.02 step, a 0.1 limit and 0.51 accumulated, five steps run and the sixth would
        // pass the limit. The remaining 0.41 is cut to about 0.01, which keeps the position within
        // a step but loses the whole steps.
        if (ran + step > time.maxFixedCatchUp + TIME_EPSILON) {
            // Too far behind: drop the backlog rather than spiral.
            m_fixedAccumulator = std::fmod(m_fixedAccumulator, step);
            break;
        }
        m_fixedAccumulator -= step;
        ran += step;
        time.inFixedStep = true;
        ++time.fixedStepCount;
        time.fixedTime += step;
        m_phase = Phase::FixedStep;
        RunList(m_fixedStepList, ListKind::FixedStep);
        RunPhase(Phase::FixedStep);
        RunPhase(Phase::PhysicsStep);
        time.inFixedStep = false;
    }
    // A step accepted through the epsilon can leave a tiny negative remainder, which must not be
    // carried into the next frame.
    if (m_fixedAccumulator < 0.0) m_fixedAccumulator = 0.0;
}

// Calls one callback on the components present at the start. Entries are nulled and never erased
// during the loop, so indices stay valid when a callback destroys a component at once, and
// additions wait for the next run.
void Engine::RunList(std::vector<Component*>& list, ListKind kind) {
    bool hasGaps = false;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = list[i];
        if (!component) {
            hasGaps = true;
            continue;
        }
        // A disabled component keeps its entry and resumes at its old position once it is enabled
        // again.
        if (component->m_destroyed || !component->m_enableDelivered) continue;
        bool unused = false;
        switch (kind) {
        case ListKind::Update:
            ENG_CALLBACK(*component, OnUpdate());
            // The entry is compared first because the callback may have freed the component. Its
            // entry is then null, and the flag must not be read through the old pointer.
            unused = list[i] == component && component->m_noUpdate;
            break;
        case ListKind::LateUpdate:
            ENG_CALLBACK(*component, OnLateUpdate());
            unused = list[i] == component && component->m_noLateUpdate;
            break;
        case ListKind::FixedStep:
            ENG_CALLBACK(*component, OnFixedStep());
            unused = list[i] == component && component->m_noFixedStep;
            break;
        }
        if (unused) {
            list[i] = nullptr;
            hasGaps = true;
        }
    }
    if (hasGaps) std::erase(list, nullptr);
}

// Returns 0 for an invalid phase or an empty function. The system waits in a pending list until
// its phase next begins, so one added while that phase is running starts with the following run.
SystemId Engine::AddSystem(Phase phase, std::string name, std::function<void()> run, int order) {
    if (phase >= Phase::COUNT || !run) return 0;
    const SystemId id = m_nextSystemId++;
    m_pendingSystems.push_back({phase, System{id, std::move(name), std::move(run), order}});
    return id;
}

void Engine::RemoveSystem(SystemId id) {
    if (id == 0) return;
    // A system that never reached its phase list can simply be dropped. Otherwise the id is noted,
    // RunPhase skips it from now on, and the entry is erased when its phase next merges.
    const auto pending = std::find_if(m_pendingSystems.begin(), m_pendingSystems.end(),
                                      [id](const auto& entry) { return entry.second.id == id; });
    if (pending != m_pendingSystems.end()) {
        m_pendingSystems.erase(pending);
        return;
    }
    m_removedSystems.push_back(id);
}

void Engine::MergePendingSystems(Phase phase) {
    std::vector<System>& systems = m_systems[static_cast<int>(phase)];
    if (!m_removedSystems.empty()) {
        std::erase_if(systems, [this](const System& system) {
            const auto it = std::find(m_removedSystems.begin(), m_removedSystems.end(), system.id);
            if (it == m_removedSystems.end()) return false;
            // Each id is used up by its match, so the list empties again and the check in RunPhase
            // stays cheap.
            m_removedSystems.erase(it);
            return true;
        });
    }
    for (auto it = m_pendingSystems.begin(); it != m_pendingSystems.end();) {
        if (it->first != phase) {
            ++it;
            continue;
        }
        const int order = it->second.order;
        // Upper bound keeps systems of equal order in the order they were added: a new 0 joining 0
        // and 10 lands between them.
        const auto at =
            std::upper_bound(systems.begin(), systems.end(), order,
                             [](int value, const System& system) { return value < system.order; });
        systems.insert(at, std::move(it->second));
        it = m_pendingSystems.erase(it);
    }
}

void Engine::RunPhase(Phase phase) {
    m_phase = phase;
    // The phase's list changes only here, before the loop, so a running system is not moved by one
    // that it adds or removes.
    MergePendingSystems(phase);
    std::vector<System>& systems = m_systems[static_cast<int>(phase)];
    for (std::size_t i = 0; i < systems.size(); ++i) {
        // Catches a system removed earlier in this same phase by another system.
        if (!m_removedSystems.empty() && std::find(m_removedSystems.begin(), m_removedSystems.end(),
                                                   systems[i].id) != m_removedSystems.end()) {
            continue;
        }
        Guarded("system", systems[i].name, systems[i].run);
    }
}

void Engine::RegisterStartupHook(std::string name, std::function<void()> hook) {
    if (hook) StartupHooks().push_back({std::move(name), std::move(hook)});
}

void Engine::ClearStartupHooks() {
    StartupHooks().clear();
}

// ---- platform messages ----

void Engine::PostFocus(bool focused) {
    // Posting only queues under the lock, so it can be done from another thread. Delivery happens
    // on the thread running the frame, at the start of the next frame's message phase.
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back({Message::Kind::Focus, focused, {}, {}, {}});
}

void Engine::PostPause(bool paused) {
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back({Message::Kind::Pause, paused, {}, {}, {}});
}

void Engine::PostQuit() {
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back({Message::Kind::Quit, false, {}, {}, {}});
}

void Engine::PostMessage(std::string objectName, std::string method, std::string argument) {
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back(
        {Message::Kind::Bridge, false, std::move(objectName), std::move(method), std::move(argument)});
}

template <class Fn> void Engine::ForEachPlatformReceiver(Fn&& fn) {
    // Snapshot first: receivers may create, destroy or deactivate objects.
    std::vector<Handle<Component>> receivers;
    // Pushed in reverse so that popping gives siblings in their own order, with a parent ahead of
    // its children.
    std::vector<Object*> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        Object* object = stack.back();
        stack.pop_back();
        // Skips the whole subtree, since nothing below an inactive object is active in the
        // hierarchy.
        if (!object->m_activeInHierarchy) continue;
        for (const auto& component : object->m_components) {
            if (component->m_created && !component->m_destroyed) receivers.emplace_back(component.get());
        }
        stack.insert(stack.end(), object->m_children.rbegin(), object->m_children.rend());
    }
    for (const Handle<Component>& handle : receivers) {
        Component* component = handle.Get();
        // An earlier receiver may have destroyed this one or deactivated its object, so both are
        // checked again just before the call.
        if (component && component->m_created && component->m_owner->m_activeInHierarchy) fn(*component);
    }
}

void Engine::DeliverMessages() {
    std::vector<Message> messages;
    {
        std::lock_guard lock(m_messageMutex);
        // The swap takes the whole queue and releases the lock before callbacks run. A callback
        // can therefore post again, and that message is delivered in the next frame.
        messages.swap(m_messages);
    }
    for (const Message& message : messages) {
        switch (message.kind) {
        case Message::Kind::Focus:
            ForEachPlatformReceiver([&](Component& c) { ENG_CALLBACK(c, OnFocus(message.flag)); });
            break;
        case Message::Kind::Pause:
            ForEachPlatformReceiver([&](Component& c) { ENG_CALLBACK(c, OnPause(message.flag)); });
            break;
        case Message::Kind::Quit:
            m_quitDelivered = true;
            ForEachPlatformReceiver([&](Component& c) { ENG_CALLBACK(c, OnQuit()); });
            break;
        case Message::Kind::Bridge: {
            bool delivered = false;
            ForEachPlatformReceiver([&](Component& c) {
                // Names need not be unique: each created component on each active object with this
                // name receives the message. An object that has no such component counts as
                // missing and is logged below.
                if (c.m_owner->m_name != message.objectName) return;
                delivered = true;
                ENG_CALLBACK(c, OnMessage(message.method, message.argument));
            });
            if (!delivered) {
                Log(LogLevel::Warning, "engine",
                    "message " + message.method + " for missing object " + message.objectName);
            }
            break;
        }
        }
    }
}

// ---- objects ----

Object& Engine::CreateObject(std::string name, Object* parent) {
    return NewObject(std::move(name), parent, m_defaultScene);
}

Object& Engine::CreateObjectInScene(std::string name, const std::string& scene) {
    return NewObject(std::move(name), nullptr, scene);
}

Object& Engine::NewObject(std::string name, Object* parent, const std::string& scene) {
    std::unique_ptr<Object> owned(new Object(*this, std::move(name)));
    Object& object = *owned;
    object.m_slot = AllocateSlot(detail::g_objectSlots, m_freeObjectSlots, &object);
    // The store uses the same index as the handle slot, which lets ReleaseObjectTree free an
    // object by its slot index alone.
    if (m_objectStore.size() <= object.m_slot.index) m_objectStore.resize(object.m_slot.index + 1);
    m_objectStore[object.m_slot.index] = std::move(owned);

    if (parent) {
        // A child takes its scene and activity from the parent; the scene argument applies to
        // roots only.
        object.m_parent = parent;
        object.m_scene = parent->m_scene;
        object.m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_children.push_back(&object);
        if (parent->m_destroyed) {
            // Goes down with its parent.
            MarkDestroyed(object);
        } else {
            NotifyHierarchyChanged(*parent, false);
        }
    } else {
        object.m_scene = scene;
        m_roots.push_back(&object);
    }
    return object;
}

// Depth-first search in sibling order, returning the first match when names repeat. Unless
// inactive objects are included, an inactive one hides its whole subtree.
Object* Engine::FindObject(std::string_view name, bool includeInactive) const {
    std::vector<Object*> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        Object* object = stack.back();
        stack.pop_back();
        if (!includeInactive && !object->m_activeInHierarchy) continue;
        if (object->m_name == name) return object;
        stack.insert(stack.end(), object->m_children.rbegin(), object->m_children.rend());
    }
    return nullptr;
}

void Engine::RegisterComponent(Object& owner, std::unique_ptr<Component> owned) {
    Component& component = *owned;
    // Owner and slot are in place before any callback, because OnCreate may already use them.
    component.m_owner = &owner;
    component.m_slot = AllocateSlot(detail::g_componentSlots, m_freeComponentSlots, &component);
    owner.m_components.push_back(std::move(owned));
    // A component added to a destroyed object is marked at once, so it gets no callbacks and is
    // freed along with its owner.
    if (owner.m_destroyed) {
        MarkDestroyed(component);
        return;
    }
    if (m_batchDepth > 0) {
        // The flag makes Reconcile return early until the outermost batch ends, even if the
        // component is enabled or activated meanwhile.
        component.m_inBatch = true;
        m_batch.emplace_back(&component);
        return;
    }
    Reconcile(component);
}

// Brings a component's callbacks in line with its state (created, enabled, active in hierarchy). Every
// state change goes through here, so re-entrant changes made by the callbacks themselves stay balanced.
void Engine::Reconcile(Component& component) {
    // Each round delivers at most one callback and then reads the state afresh. If OnCreate
    // disables its own component, the next round finds nothing wanted and OnEnable is never sent.
    // Flags are set before their callback, so a nested call does not deliver it twice.
    for (int round = 0; round < 8; ++round) {
        if (component.m_destroyed || component.m_inBatch) return;
        const bool active = component.m_owner->m_activeInHierarchy;
        if (active && !component.m_created) {
            component.m_created = true;
            ENG_CALLBACK(component, OnCreate());
            continue;
        }
        const bool wanted = active && component.m_enabled && component.m_created;
        if (wanted && !component.m_enableDelivered) {
            component.m_enableDelivered = true;
            // Queued ahead of OnEnable, so a component created inside that callback gets its first
            // frame after this one.
            QueueFirstFrame(component);
            ENG_CALLBACK(component, OnEnable());
            continue;
        }
        if (!wanted && component.m_enableDelivered) {
            component.m_enableDelivered = false;
            ENG_CALLBACK(component, OnDisable());
            continue;
        }
        // Routines stop when the object becomes inactive, but keep going when the component is
        // merely disabled.
        if (!active && component.m_hasRoutines) NotifyStopped(component);
        return;
    }
}

// Updates the flags of the whole subtree first and reconciles afterwards, so callbacks see a
// finished tree. Parents are popped before their children, so the parent flag read below is
// already up to date.
void Engine::RefreshActivity(Object& root) {
    std::vector<Handle<Object>> changed;
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* object = stack.back();
        stack.pop_back();
        const bool active =
            object->m_activeSelf && (!object->m_parent || object->m_parent->m_activeInHierarchy);
        // Below an unchanged object nothing can have changed, so the walk stops there, except at
        // the starting object.
        if (active == object->m_activeInHierarchy && object != &root) continue;
        if (active != object->m_activeInHierarchy) {
            object->m_activeInHierarchy = active;
            changed.emplace_back(object);
        }
        stack.insert(stack.end(), object->m_children.rbegin(), object->m_children.rend());
    }
    std::vector<Handle<Component>> components;
    for (const Handle<Object>& handle : changed) {
        Object* object = handle.Get();
        if (!object) continue;
        components.clear();
        for (const auto& component : object->m_components)
            components.emplace_back(component.get());
        for (const Handle<Component>& component : components) {
            if (Component* live = component.Get()) Reconcile(*live);
        }
    }
}

// Picks the list by the current parent, so the result is different before and after m_parent is
// changed.
std::vector<Object*>& Engine::SiblingsOf(Object& object) {
    return object.m_parent ? object.m_parent->m_children : m_roots;
}

bool Engine::Reparent(Object& object, Object* parent, bool keepWorldPosition) {
    if (object.m_destroyed) return false;
    if (parent == object.m_parent) return true;
    // Parenting an object below its own descendant would close a loop and cut that branch off from
    // the roots.
    if (parent && (parent->m_destroyed || parent->IsChildOf(object))) {
        Log(LogLevel::Warning, "engine", "refused to parent " + object.m_name + " under " + parent->m_name);
        return false;
    }
    Transform& transform = object.m_transform;
    // The world pose has to be read before the links change, as it depends on the old parent.
    const glm::vec3 position = transform.Position();
    const glm::quat rotation = transform.Rotation();
    const glm::vec3 scale = transform.LossyScale();

    Object* oldParent = object.m_parent;
    std::vector<Object*>& oldSiblings = SiblingsOf(object);
    std::erase(oldSiblings, &object);
    object.m_parent = parent;
    SiblingsOf(object).push_back(&object);

    if (keepWorldPosition) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        const glm::vec3 parentScale = parent ? parent->m_transform.LossyScale() : glm::vec3(1.0f);
        glm::vec3 local = scale;
        for (int axis = 0; axis < 3; ++axis) {
            // World scale 2 under a parent of scale 4 gives local scale 0.5. A parent axis of
            // almost zero has no usable quotient, so the local scale becomes 0.
            local[axis] = std::abs(parentScale[axis]) > 1e-12f ? scale[axis] / parentScale[axis] : 0.0f;
        }
        transform.SetLocalScale(local);
    }
    if (parent) object.SetScene(parent->m_scene);

    const Handle<Object> self(object);
    RefreshActivity(object);
    // Callbacks from the refresh may have destroyed the object. The move itself did take place,
    // hence the result is true.
    if (!self) return true;
    NotifyHierarchyChanged(object, true);
    if (oldParent && !oldParent->m_destroyed) NotifyHierarchyChanged(*oldParent, false);
    if (parent && !parent->m_destroyed) NotifyHierarchyChanged(*parent, false);
    return true;
}

// With subtree set, the components of all descendants are told as well, as for an object that
// moved; a parent that gained or lost a child is told alone.
void Engine::NotifyHierarchyChanged(Object& object, bool subtree) {
    std::vector<Handle<Component>> receivers;
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* current = stack.back();
        stack.pop_back();
        for (const auto& component : current->m_components) {
            if (component->m_enableDelivered && !component->m_destroyed)
                receivers.emplace_back(component.get());
        }
        if (subtree) stack.insert(stack.end(), current->m_children.rbegin(), current->m_children.rend());
    }
    for (const Handle<Component>& handle : receivers) {
        if (Component* component = handle.Get(); component && component->m_enableDelivered) {
            ENG_CALLBACK(*component, OnHierarchyChanged());
        }
    }
}

void Engine::NotifyStopped(Component& component) {
    for (auto& entry : m_services)
        entry.second->OnComponentStopped(component);
}

void Engine::QueueFirstFrame(Component& component) {
    // Toggling a component before its first frame does not queue it twice, and once OnFirstFrame
    // has run it is never queued again.
    if (component.m_firstFrameDone || component.m_firstFramePending) return;
    component.m_firstFramePending = true;
    m_firstFrameQueue.push_back(&component);
}

void Engine::AddToRunLists(Component& component) {
    // Reached only after OnFirstFrame, so update callbacks cannot come before it. Later disabling
    // does not remove the entries.
    if (component.m_inRunLists) return;
    component.m_inRunLists = true;
    if (!component.m_noUpdate) m_updateList.push_back(&component);
    if (!component.m_noLateUpdate) m_lateUpdateList.push_back(&component);
    if (!component.m_noFixedStep) m_fixedStepList.push_back(&component);
}

void Engine::RunPendingFirstFrames() {
    if (m_runningFirstFrames) return;
    m_runningFirstFrames = true;
    // Components queued by these callbacks run in the same pass: their creator has returned by then.
    for (std::size_t i = 0; i < m_firstFrameQueue.size(); ++i) {
        Component* component = m_firstFrameQueue[i];
        if (!component) continue;
        // The entry and the pending flag are cleared before the callback, so a component skipped
        // below can be queued again by a later enable.
        m_firstFrameQueue[i] = nullptr;
        component->m_firstFramePending = false;
        // A component disabled before its turn is queued again when it is enabled.
        if (component->m_destroyed || !component->m_enableDelivered) continue;
        component->m_firstFrameDone = true;
        ENG_CALLBACK(*component, OnFirstFrame());
        if (!component->m_destroyed) AddToRunLists(*component);
    }
    m_firstFrameQueue.clear();
    m_runningFirstFrames = false;
}

// ---- destruction ----

void Engine::MarkDestroyed(Component& component) {
    if (component.m_destroyed) return;
    component.m_destroyed = true;
    RetireSlot(detail::g_componentSlots, component.m_slot);
    if (component.m_hasRoutines) NotifyStopped(component);
}

void Engine::MarkDestroyed(Object& object) {
    // Handles to the object, its components and its descendants go stale right here, while memory
    // and destruction callbacks wait for CarryOut.
    if (object.m_destroyed) return;
    object.m_destroyed = true;
    RetireSlot(detail::g_objectSlots, object.m_slot);
    for (const auto& component : object.m_components)
        MarkDestroyed(*component);
    for (Object* child : object.m_children)
        MarkDestroyed(*child);
}

void Engine::DetachForDestroy(Object& object) {
    // Keeps the world pose readable in OnDestroy once the object is off its parent.
    if (object.m_parent) BakeWorldPose(object);
    // Removed from its parent's children or from the roots, the object is no longer found by
    // searches and broadcasts. From then on the caller's list is what keeps track of it.
    std::erase(SiblingsOf(object), &object);
    object.m_parent = nullptr;
}

void Engine::RequestDestroy(Object* object) {
    if (!object || object->m_destroyed) return;
    MarkDestroyed(*object);
    DetachForDestroy(*object);
    // Only the top of the destroyed tree is queued; descendants are reached through its child
    // links.
    m_destroyedObjects.push_back(object);
}

void Engine::RequestDestroy(Component* component) {
    if (!component || component->m_destroyed) return;
    MarkDestroyed(*component);
    m_destroyedComponents.push_back(component);
}

void Engine::ProcessDelayedDestroys() {
    if (m_delayed.empty()) return;
    // Delays follow scaled time, so they stand still at a time scale of 0. The microsecond of
    // slack lets an entry due at 2.0 go when the summed time is 1.9999999.
    const double now = Time::ScaledTime() + 1e-6;
    std::vector<DelayedDestroy> due;
    std::erase_if(m_delayed, [&](const DelayedDestroy& entry) {
        // Both handles are empty once the target was destroyed some other way, and the entry is
        // dropped.
        if (!entry.object && !entry.component) return true;
        if (entry.due > now) return false;
        due.push_back(entry);
        return true;
    });
    for (const DelayedDestroy& entry : due) {
        // Each entry names an object or a component, so one of these calls gets null and does
        // nothing.
        RequestDestroy(entry.object.Get());
        RequestDestroy(entry.component.Get());
    }
}

void Engine::ProcessDestroyQueues() {
    for (int round = 0; round < MAX_DESTROY_ROUNDS; ++round) {
        if (m_destroyedObjects.empty() && m_destroyedComponents.empty()) return;
        std::vector<Component*> components;
        std::vector<Object*> objects;
        // The queues are emptied before callbacks run, so destruction requested by a callback
        // gathers in them for the next round.
        components.swap(m_destroyedComponents);
        objects.swap(m_destroyedObjects);
        CarryOut(components, objects);
    }
    Log(LogLevel::Warning, "engine",
        "destruction callbacks keep destroying; the rest waits for the next frame");
}

void Engine::FlushDestroyed() {
    ProcessDestroyQueues();
}

// Works in three passes: callbacks, list cleanup, release. All of these objects stay in memory
// through the first pass, so things destroyed together can still reach each other in OnDestroy.
void Engine::CarryOut(const std::vector<Component*>& components, const std::vector<Object*>& objects) {
    const auto destroyCallbacks = [](Component& component) {
        // OnDisable goes only to components that had OnEnable, and comes before OnDestroy.
        if (component.m_enableDelivered) {
            component.m_enableDelivered = false;
            ENG_CALLBACK(component, OnDisable());
        }
        if (component.m_created) {
            component.m_created = false; // OnDestroy is delivered once
            ENG_CALLBACK(component, OnDestroy());
        }
    };
    bool listed = false;
    for (Component* component : components) {
        listed = listed || component->m_inRunLists || component->m_firstFramePending;
        destroyCallbacks(*component);
    }
    for (Object* root : objects) {
        std::vector<Object*> stack{root};
        while (!stack.empty()) {
            Object* object = stack.back();
            stack.pop_back();
            // Indexed because OnDestroy may add a component here and move the vector's storage.
            // The new one is marked destroyed without being created, so it gets no callbacks.
            for (std::size_t i = 0; i < object->m_components.size(); ++i) {
                Component& component = *object->m_components[i];
                listed = listed || component.m_inRunLists || component.m_firstFramePending;
                destroyCallbacks(component);
            }
            stack.insert(stack.end(), object->m_children.rbegin(), object->m_children.rend());
        }
    }

    if (listed) ForgetListEntriesOfDestroyed();
    // Single components are released before the object trees, since each is looked up through its
    // owner. Slot indices return to the free list here, well after their generation was raised.
    for (Component* component : components) {
        m_freeComponentSlots.push_back(component->m_slot.index);
        std::vector<std::unique_ptr<Component>>& owned = component->m_owner->m_components;
        const auto it =
            std::find_if(owned.begin(), owned.end(), [&](const auto& c) { return c.get() == component; });
        if (it != owned.end()) owned.erase(it);
    }
    for (Object* root : objects)
        ReleaseObjectTree(*root);
}

void Engine::ReleaseObjectTree(Object& object) {
    for (Object* child : object.m_children)
        ReleaseObjectTree(*child);
    object.m_children.clear();
    for (const auto& component : object.m_components)
        m_freeComponentSlots.push_back(component->m_slot.index);
    const std::uint32_t index = object.m_slot.index;
    m_freeObjectSlots.push_back(index);
    // Frees the object behind the reference, so nothing may use it after this line.
    m_objectStore[index].reset();
}

// Released components must not stay in the per-frame lists (the loops skip the null entries).
void Engine::ForgetListEntriesOfDestroyed() {
    // Entries are nulled and not erased because RunList or the first-frame loop may be in the
    // middle of one of these lists.
    const auto forget = [](std::vector<Component*>& list) {
        for (Component*& entry : list) {
            if (entry && entry->m_destroyed) entry = nullptr;
        }
    };
    forget(m_updateList);
    forget(m_lateUpdateList);
    forget(m_fixedStepList);
    forget(m_firstFrameQueue);
}

void Engine::DestroyNow(std::vector<Object*> objects, std::vector<Component*> components) {
    std::vector<Object*> targets;
    for (Object* object : objects) {
        if (!object) continue;
        // Taken out of the queue so that the later queue pass does not release it a second time.
        const bool queued = std::erase(m_destroyedObjects, object) > 0;
        // Covers live objects, queued ones, and a child that was marked along with its parent but
        // is still attached. One that is destroyed, unqueued and detached is already being carried
        // out and is left alone.
        if (!object->m_destroyed || queued || object->m_parent) {
            MarkDestroyed(*object);
            DetachForDestroy(*object);
            targets.push_back(object);
        }
    }
    // Queued components inside these trees go with them.
    std::erase_if(m_destroyedComponents, [&](Component* component) {
        for (Object* target : targets) {
            if (component->m_owner->IsChildOf(*target)) return true;
        }
        return false;
    });
    std::vector<Component*> parts;
    for (Component* component : components) {
        if (!component) continue;
        std::erase(m_destroyedComponents, component);
        bool inTarget = false;
        for (Object* target : targets)
            inTarget = inTarget || component->m_owner->IsChildOf(*target);
        if (inTarget) continue;
        MarkDestroyed(*component);
        parts.push_back(component);
    }
    CarryOut(parts, targets);
}

void Engine::DestroySceneObjects(std::string_view scene, bool immediate) {
    // The roots are collected first because destroying one erases it from m_roots. A persistent
    // root keeps its whole subtree.
    std::vector<Object*> roots;
    for (Object* root : m_roots) {
        if (!root->m_persistent && root->m_scene == scene) roots.push_back(root);
    }
    if (immediate) {
        DestroyNow(std::move(roots), {});
    } else {
        for (Object* root : roots)
            RequestDestroy(root);
    }
}

void Engine::DestroyAllNonPersistent(bool immediate) {
    std::vector<Object*> roots;
    for (Object* root : m_roots) {
        if (!root->m_persistent) roots.push_back(root);
    }
    if (immediate) {
        DestroyNow(std::move(roots), {});
    } else {
        for (Object* root : roots)
            RequestDestroy(root);
    }
}

// ---- free functions ----

void Engine::DestroyDelayed(Object* object, Component* component, float delaySeconds) {
    if (object && !object->m_destroyed) {
        if (delaySeconds > 0.0f) {
            // With scaled time at 10 and a delay of 2, the entry falls due at 12. The handle,
            // unlike a pointer, shows if the object has gone before then.
            m_delayed.push_back({Handle<Object>(object), {}, Time::ScaledTime() + delaySeconds});
        } else {
            RequestDestroy(object);
        }
    }
    if (component && !component->m_destroyed) {
        if (delaySeconds > 0.0f) {
            m_delayed.push_back({{}, Handle<Component>(component), Time::ScaledTime() + delaySeconds});
        } else {
            RequestDestroy(component);
        }
    }
}

void Destroy(Object* object) {
    // Without a live engine the call does nothing.
    if (Engine* engine = Engine::Current()) engine->RequestDestroy(object);
}

void Destroy(Object* object, float delaySeconds) {
    if (Engine* engine = Engine::Current()) engine->DestroyDelayed(object, nullptr, delaySeconds);
}

void Destroy(Component* component) {
    if (Engine* engine = Engine::Current()) engine->RequestDestroy(component);
}

void Destroy(Component* component, float delaySeconds) {
    if (Engine* engine = Engine::Current()) engine->DestroyDelayed(nullptr, component, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (Engine* engine = Engine::Current(); engine && object) engine->DestroyNow({object}, {});
}

void DestroyImmediate(Component* component) {
    if (Engine* engine = Engine::Current(); engine && component) engine->DestroyNow({}, {component});
}

// ---- creation batches ----

CreationBatch::CreationBatch() : m_engine(Engine::Current()) {
    // Counts nesting; while the depth is above zero, newly registered components collect in the
    // engine's batch.
    if (m_engine) ++m_engine->m_batchDepth;
}

CreationBatch::~CreationBatch() {
    // Inner batches only lower the count, and the outermost one delivers the callbacks.
    if (!m_engine || --m_engine->m_batchDepth > 0) return;
    std::vector<Handle<Component>> batch;
    batch.swap(m_engine->m_batch);
    // All flags are cleared before the first callback, so an OnCreate that enables or activates
    // another component of the batch takes effect at once. Handles skip components destroyed in
    // the meantime.
    for (const Handle<Component>& handle : batch) {
        if (Component* component = handle.Get()) component->m_inBatch = false;
    }
    // Each component goes through OnCreate and then OnEnable before the next one starts, in the
    // order they were added.
    for (const Handle<Component>& handle : batch) {
        if (Component* component = handle.Get()) m_engine->Reconcile(*component);
    }
}

} // namespace eng
