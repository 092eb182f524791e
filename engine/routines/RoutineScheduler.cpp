/*
 * Keeps started coroutines in a table of task slots and resumes them from three engine systems,
 * for frame, end-of-frame and fixed-step waits. A co_await on a wait reaches Suspend, which files
 * a Wait in one of three lists; the matching phase callback later picks it up and Resume runs the
 * coroutine to its next suspension. Handles and waits carry the slot's generation, so they go
 * stale once End frees the slot. Resumed code can start routines and so move the vectors, which is
 * why elements are fetched again by index.
 */
#include "engine/routines/RoutineScheduler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

namespace eng {
namespace detail {
namespace {

// Slack for rounding in the clock sums: with a due time of 0.5, a clock at 0.4999995 already
// counts as elapsed.
constexpr double WAIT_EPSILON = 1e-6;
constexpr int FIRST_IN_PHASE = -1000;

} // namespace

RoutineScheduler::RoutineScheduler(Engine& engine) : m_engine(engine) {
    m_systems.push_back(engine.AddSystem(
        Phase::Routines, "routines", [this] { ResumeFrameWaits(); }, FIRST_IN_PHASE));
    m_systems.push_back(engine.AddSystem(
        Phase::EndOfFrame, "end-of-frame routines", [this] { ResumeEndOfFrame(); }, FIRST_IN_PHASE));
    m_systems.push_back(engine.AddSystem(
        Phase::FixedStep, "fixed-step routines", [this] { ResumeFixedStep(); }, FIRST_IN_PHASE));
}

RoutineScheduler::~RoutineScheduler() {
    for (SystemId id : m_systems)
        m_engine.RemoveSystem(id);
    for (std::uint32_t task = 0; task < m_tasks.size(); ++task) {
        if (m_tasks[task].alive) End(task);
    }
}

RoutineScheduler& RoutineScheduler::Get() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log(LogLevel::Error, "routines", "routines need a live Engine");
        std::abort();
    }
    return engine->Service<RoutineScheduler>();
}

RoutineScheduler* RoutineScheduler::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<RoutineScheduler>() : nullptr;
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) return {};
    if (owner && (owner->IsDestroyed() || !owner->Owner().ActiveInHierarchy())) {
        Log(LogLevel::Warning, "routines",
            "not starting a routine on " + owner->Name() + ": the component is destroyed or inactive");
        return {};
    }
    std::uint32_t index;
    if (!m_freeTasks.empty()) {
        index = m_freeTasks.back();
        m_freeTasks.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_tasks.size());
        m_tasks.emplace_back();
    }
    Task& task = m_tasks[index];
    task.root = routine.Release();
    task.root.promise().task = index;
    task.owner = Handle<Component>(owner);
    task.ownerAddress = owner;
    task.running = 0;
    task.alive = true;
    task.stopRequested = false;
    // End leaves this flag as it was, so a reused slot must clear it or its new task would end
    // after its first run.
    task.failed = false;
    if (owner) owner->m_hasRoutines = true;
    ++m_live;
    // Taken before Resume, which can grow m_tasks and leave task dangling. A routine that finishes
    // without waiting is ended inside Resume: its generation goes from 1 to 2, so the returned
    // handle, still holding 1, reads not running.
    const RoutineHandle handle(index, task.generation);
    Resume(index, task.root);
    return handle;
}

bool RoutineScheduler::IsRunning(const RoutineHandle& handle) const noexcept {
    if (handle.m_index >= m_tasks.size()) return false;
    const Task& task = m_tasks[handle.m_index];
    return task.alive && !task.stopRequested && task.generation == handle.m_generation;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!IsRunning(handle)) return;
    Task& task = m_tasks[handle.m_index];
    if (task.running > 0) {
        // It is on the stack (it stopped itself, or something it called did): end it once it suspends.
        task.stopRequested = true;
        return;
    }
    End(handle.m_index);
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    // Looks each task up afresh by index, since destroying a frame can run destructors that start
    // routines and grow m_tasks. A null owner matches the routines started through RoutineRunner.
    for (std::uint32_t index = 0; index < m_tasks.size(); ++index) {
        const Task& task = m_tasks[index];
        if (task.alive && !task.stopRequested && task.ownerAddress == owner) {
            Stop(RoutineHandle(index, task.generation));
        }
    }
}

void RoutineScheduler::OnComponentStopped(Component& component) {
    StopOwnedBy(&component);
    component.m_hasRoutines = false;
}

void RoutineScheduler::End(std::uint32_t index) {
    Task& task = m_tasks[index];
    if (!task.alive) return;
    // The slot is marked dead and its generation raised before destroy, because destructors of
    // locals may call back into the scheduler and must find the task already gone.
    const Routine::CoHandle root = task.root;
    task.root = {};
    task.alive = false;
    task.stopRequested = false;
    // Skips 0 on wrap-around (0xffffffff becomes 1), as default handles carry generation 0.
    if (++task.generation == 0) task.generation = 1;
    --m_live;
    // Destroying the outermost frame destroys the nested routines it awaits, with their locals.
    root.destroy();
    // Freed last, so a routine started by one of those destructors cannot take this slot during
    // the teardown. Waits still in the lists are dropped later by the generation test.
    m_freeTasks.push_back(index);
}

void RoutineScheduler::Resume(std::uint32_t index, std::coroutine_handle<> handle) {
    // While this is above zero Stop only sets a flag, because a frame that is executing must not
    // be destroyed.
    ++m_tasks[index].running;
    handle.resume();
    Task& task = m_tasks[index]; // the vector may have grown meanwhile
    --task.running;
    // The resumed handle may be a nested routine, so completion is judged by the root. When a
    // child throws, the root is still suspended at its co_await, and the failed flag ends the
    // whole chain.
    if (task.running == 0 && task.alive && (task.root.done() || task.failed || task.stopRequested))
        End(index);
}

void RoutineScheduler::Suspend(Routine::CoHandle handle, WaitRequest request) {
    const std::uint32_t index = handle.promise().task;
    if (index >= m_tasks.size() || !m_tasks[index].alive) return;
    // NaN and infinite waits become 0, so they resume in the next frame, as do negative ones,
    // whose due time is already past.
    if (!std::isfinite(request.seconds)) request.seconds = 0.0;
    Wait wait{index, m_tasks[index].generation, handle, std::move(request), Time::FrameCount(), 0.0, false};
    switch (wait.request.kind) {
    case WaitKind::ScaledSeconds:
        wait.due = Time::ScaledTime() + wait.request.seconds;
        break;
    case WaitKind::RealSeconds:
        wait.due = Time::RealtimeSinceStartup() + wait.request.seconds;
        break;
    default:
        break;
    }
    switch (wait.request.kind) {
    case WaitKind::EndOfFrame:
        m_endOfFrameWaits.push_back(std::move(wait));
        break;
    case WaitKind::FixedStep:
        wait.stamp = Time::FixedStepCount();
        m_fixedStepWaits.push_back(std::move(wait));
        break;
    default:
        m_frameWaits.push_back(std::move(wait));
        break;
    }
}

void RoutineScheduler::MarkFailed(std::uint32_t index) noexcept {
    if (index < m_tasks.size()) m_tasks[index].failed = true;
}

bool RoutineScheduler::MayContinue(std::uint32_t index) const noexcept {
    if (index >= m_tasks.size()) return false;
    const Task& task = m_tasks[index];
    return task.alive && !task.failed && !task.stopRequested;
}

bool RoutineScheduler::Waiting(const Wait& wait) const noexcept {
    const Task& task = m_tasks[wait.task];
    return task.alive && !task.stopRequested && task.generation == wait.generation;
}

bool RoutineScheduler::Ready(std::size_t index) {
    Wait& wait = m_frameWaits[index];
    // A wait made in frame 10 is first eligible in frame 11, even with zero seconds.
    if (wait.stamp >= Time::FrameCount()) return false;
    switch (wait.request.kind) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::ScaledSeconds:
        return Time::ScaledTime() + WAIT_EPSILON >= wait.due;
    case WaitKind::RealSeconds:
        return Time::RealtimeSinceStartup() + WAIT_EPSILON >= wait.due;
    case WaitKind::Condition:
        break;
    default:
        return false;
    }
    if (!wait.request.condition) return true;
    // Moved out while it runs: it may start routines, which grows (and may move) the wait list.
    const bool until = wait.request.until;
    const std::uint32_t task = wait.task;
    std::function<bool()> condition = std::move(wait.request.condition);
    bool result = false;
    try {
        result = condition() == until;
    } catch (const std::exception& error) {
        Log(LogLevel::Error, "routines", std::string("routine wait condition threw: ") + error.what());
        // Returning true after this consumes the wait, and ResumeWait then sees the failed flag
        // and ends the task.
        MarkFailed(task);
        return true;
    } catch (...) {
        Log(LogLevel::Error, "routines", "routine wait condition threw");
        MarkFailed(task);
        return true;
    }
    // The index still holds, because entries are erased only after the loop in ResumeFrameWaits.
    m_frameWaits[index].request.condition = std::move(condition);
    return result;
}

void RoutineScheduler::ResumeWait(std::uint32_t index, std::coroutine_handle<> handle) {
    const Task& task = m_tasks[index];
    // A failed condition, or an owner gone without notice, ends the routine instead.
    if (task.failed || (task.owner.Id().generation != 0 && !task.owner)) {
        End(index);
        return;
    }
    Resume(index, handle);
}

void RoutineScheduler::ResumeFrameWaits() {
    // Waits registered while this runs stay for a later frame (their stamp is this frame).
    const std::size_t count = m_frameWaits.size();
    bool consumedAny = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (Waiting(m_frameWaits[i]) && !Ready(i)) continue;
        Wait& wait = m_frameWaits[i];
        // Checked again because the condition run by Ready may have stopped this very routine,
        // whose frame is then already destroyed.
        const bool live = Waiting(wait);
        // Set before resuming, as the resumed routine may add waits and move the vector under this
        // reference. Erasing is left until after the loop so that indices stay put.
        wait.consumed = true;
        consumedAny = true;
        if (live) ResumeWait(wait.task, wait.handle);
    }
    if (consumedAny) std::erase_if(m_frameWaits, [](const Wait& wait) { return wait.consumed; });
}

void RoutineScheduler::ResumeEndOfFrame() {
    std::vector<Wait> waits;
    waits.swap(m_endOfFrameWaits);
    for (const Wait& wait : waits) {
        if (Waiting(wait)) ResumeWait(wait.task, wait.handle);
    }
}

void RoutineScheduler::ResumeFixedStep() {
    const std::uint64_t step = Time::FixedStepCount();
    std::vector<Wait> waits;
    waits.swap(m_fixedStepWaits);
    for (Wait& wait : waits) {
        if (!Waiting(wait)) continue;
        // A wait registered at step count 7 is put back while the count still reads 7 and resumes
        // once it reads 8.
        if (wait.stamp >= step) {
            m_fixedStepWaits.push_back(std::move(wait));
            continue;
        }
        ResumeWait(wait.task, wait.handle);
    }
}

} // namespace detail

// ---- Routine plumbing ----

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(CoHandle handle) noexcept {
    const promise_type& promise = handle.promise();
    // Returning the parent's handle resumes it. If the task failed or was stopped, the no-op
    // handle gives control back to Resume instead, which then destroys the whole chain.
    if (promise.continuation) {
        const detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find();
        if (scheduler && scheduler->MayContinue(promise.task)) return promise.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(CoHandle parent) noexcept {
    // The child's own waits are filed under its parent's task. Left at NO_TASK, the index would be
    // out of range in Suspend and no wait would be registered.
    child.promise().task = parent.promise().task;
    child.promise().continuation = parent;
    return child;
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        // Rethrown only to read its message. The coroutine then goes on to final_suspend, where
        // the failed mark keeps a parent from continuing.
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {
    }
    Log(LogLevel::Error, "routines", "routine ended by an exception: " + what);
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find()) scheduler->MarkFailed(task);
}

void detail::SuspendRoutine(Routine::CoHandle handle, WaitRequest request) noexcept {
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find()) {
        try {
            scheduler->Suspend(handle, std::move(request));
        } catch (...) {
            Log(LogLevel::Error, "routines", "could not register a routine wait");
            // The coroutine is already suspended with no wait to wake it, so this mark makes the
            // enclosing Resume end it.
            scheduler->MarkFailed(handle.promise().task);
        }
    }
}

bool RoutineHandle::IsRunning() const noexcept {
    const detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find();
    return scheduler && scheduler->IsRunning(*this);
}

// ---- Component members ----

RoutineHandle Component::StartRoutine(Routine routine) {
    return detail::RoutineScheduler::Get().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find()) scheduler->Stop(handle);
}

void Component::StopAllRoutines() {
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find()) scheduler->StopOwnedBy(this);
}

} // namespace eng
