/*
 * Runs delayed tasks and per-frame tickers from a system in the engine's PreUpdate phase. Schedule
 * stores a task with its due time and frame; RunPump calls the tickers, then moves the due tasks
 * out of the shared list and runs them in due order. Tickers and tasks run without the mutex held,
 * so they can schedule, cancel or add tickers themselves. Attach ties the pump to the current
 * engine and registers a startup hook for later ones.
 */
#include "engine/sdk/SdkPump.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace eng::sdk {
namespace {

// Absorbs rounding in the sum of start time and delay, so a task is not held back a frame by a
// tiny difference.
constexpr double DUE_EPSILON = 1e-9;

struct Task {
    PumpTaskId id;
    std::string what;
    double due;
    std::uint64_t frame; // the frame it was scheduled in; it runs in a later one
    std::function<void()> run;
};

struct Ticker {
    std::uint64_t id;
    std::string name;
    std::function<void()> tick;
};

struct PumpState {
    std::mutex mutex;
    std::vector<Task> tasks;
    std::vector<Ticker> tickers;
    std::uint64_t nextId = 1;
};

PumpState& State() {
    static PumpState state;
    static const ResetHookId hook = StaticRegistry::Register("eng.sdk.SdkPump", [] { SdkPump::Reset(); });
    (void)hook;
    return state;
}

// Contains what a task or ticker throws: it is logged under the given name, and the rest of the
// round still runs.
void Guarded(const std::string& what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        Log(LogLevel::Error, "sdk", what + " threw: " + error.what());
    } catch (...) {
        Log(LogLevel::Error, "sdk", what + " threw");
    }
}

void RunPump() {
    auto& state = State();
    std::vector<Ticker> tickers;
    {
        std::lock_guard lock(state.mutex);
        // A copy, because a ticker may add or remove tickers while the loop runs; such changes
        // take effect in the next round.
        tickers = state.tickers;
    }
    for (const Ticker& ticker : tickers)
        Guarded(ticker.name, ticker.tick);

    // Read after the tickers, so the due check uses the clock as it stands once they have run.
    const double now = Time::RealtimeSinceStartup();
    const std::uint64_t frame = Time::FrameCount();
    std::vector<Task> due;
    {
        std::lock_guard lock(state.mutex);
        // Moves tasks that must wait to the front and due ones to the back, keeping the order
        // within both groups. A task scheduled in frame 10 with no delay fails the frame test in
        // frame 10 and passes it in frame 11.
        auto split = std::stable_partition(state.tasks.begin(), state.tasks.end(), [&](const Task& task) {
            return !(task.frame < frame && task.due <= now + DUE_EPSILON);
        });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(state.tasks.end()));
        state.tasks.erase(split, state.tasks.end());
    }
    // Stability keeps scheduling order for equal times: dues of 2.0, 1.5 and 2.0 run as the 1.5
    // task, then the first 2.0, then the second.
    std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.due < b.due; });
    for (const Task& task : due)
        Guarded(task.what, task.run);
}

// One per engine: the engine's system that runs the pump.
class PumpService final : public EngineService {
public:
    explicit PumpService(Engine& engine) : m_engine(engine) {
        m_system = engine.AddSystem(Phase::PreUpdate, "sdk pump", RunPump);
    }
    // Removes the system together with the service; the engine reference must therefore still be
    // valid here.
    ~PumpService() override { m_engine.RemoveSystem(m_system); }

private:
    Engine& m_engine;
    SystemId m_system;
};

} // namespace

PumpTaskId SdkPump::Schedule(std::string what, double delaySeconds, std::function<void()> task) {
    // An empty function is refused too. Ids start at 1, so 0 can mean that nothing was scheduled.
    if (!task || std::isnan(delaySeconds) || delaySeconds == NEVER) return 0;
    Attach();
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const PumpTaskId id = state.nextId++;
    // Negative delays count as zero, which still means a later frame.
    const double due = Time::RealtimeSinceStartup() + std::max(delaySeconds, 0.0);
    state.tasks.push_back(Task{id, std::move(what), due, Time::FrameCount(), std::move(task)});
    return id;
}

// Unknown ids, including 0, are ignored. A task that the current round has already taken out of
// the list is no longer found here and still runs.
void SdkPump::Cancel(PumpTaskId id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.tasks, [id](const Task& task) { return task.id == id; });
}

std::size_t SdkPump::Pending() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.tasks.size();
}

std::uint64_t SdkPump::AddTicker(std::string name, std::function<void()> tick) {
    if (!tick) return 0;
    Attach();
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Tickers draw from the same counter as tasks, so the two kinds never share a number.
    const std::uint64_t id = state.nextId++;
    state.tickers.push_back(Ticker{id, std::move(name), std::move(tick)});
    return id;
}

void SdkPump::RemoveTicker(std::uint64_t id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.tickers, [id](const Ticker& ticker) { return ticker.id == id; });
}

void SdkPump::Attach() {
    // The static makes the hook register once, however often Attach is called.
    static const bool hooked = [] {
        // Engines made later pick the pump up at their first frame.
        Engine::RegisterStartupHook("sdk pump", [] { Attach(); });
        return true;
    }();
    (void)hooked;
    // With no current engine nothing is attached yet, and tasks stay in the list.
    if (Engine* engine = Engine::Current()) engine->Service<PumpService>();
}

void SdkPump::Reset() {
    auto& state = State();
    // Receives the tasks so that they are destroyed after the lock is released; destroying what a
    // task captured may run code that calls the pump again. Tickers and the id counter are kept.
    std::vector<Task> dropped;
    {
        std::lock_guard lock(state.mutex);
        dropped.swap(state.tasks);
    }
}

} // namespace eng::sdk
