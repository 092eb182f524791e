/*
 * Runs posted tasks on detached threads that are started on demand and then kept. Post queues a
 * task under the pool's mutex, decides there whether to add a worker, and wakes one; Work takes
 * tasks from the front and runs them unlocked. Both counters change only under that mutex.
 */
#include "kit/ZVCore/Threading/WorkerPool.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace ZVCore {
namespace {

constexpr unsigned MIN_WORKERS = 2;
constexpr unsigned MAX_WORKERS = 8;

struct PoolState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    unsigned workers = 0;
    unsigned idle = 0;
};

// Owned jointly by this holder and every worker, so a worker never outlives its queue.
std::shared_ptr<PoolState>& Pool() {
    static std::shared_ptr<PoolState> pool = std::make_shared<PoolState>();
    return pool;
}

unsigned WorkerLimit() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 2, and 16
    // becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), MIN_WORKERS, MAX_WORKERS);
}

void RunTask(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (const std::exception& error) {
        eng::Log(eng::LogLevel::Error, "WorkerPool", std::string("task threw: ") + error.what());
    } catch (...) {
        eng::Log(eng::LogLevel::Error, "WorkerPool", "task threw");
    }
}

void Work(std::shared_ptr<PoolState> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        ++state->idle;
        state->wake.wait(lock, [&] { return !state->tasks.empty(); });
        --state->idle;
        std::function<void()> task = std::move(state->tasks.front());
        state->tasks.pop_front();
        lock.unlock();
        RunTask(task);
        task = nullptr; // captures go on the worker, outside the lock
        lock.lock();
    }
}

} // namespace

void WorkerPool::Post(std::function<void()> task) {
    if (!task) return;
    std::shared_ptr<PoolState> state = Pool();
    bool spawn = false;
    {
        std::lock_guard lock(state->mutex);
        state->tasks.push_back(std::move(task));
        // One more worker while every worker is busy, up to the limit; otherwise the task waits its turn.
        if (state->idle < state->tasks.size() && state->workers < WorkerLimit()) {
            // A notified worker counts as idle until it retakes the lock, hence the comparison
            // with the queue length: one idle worker and two queued tasks start another. Counting
            // before the thread exists keeps concurrent posts within the limit.
            ++state->workers;
            spawn = true;
        }
    }
    if (spawn) {
        try {
            std::thread(Work, state).detach();
        } catch (const std::system_error& error) {
            std::lock_guard lock(state->mutex);
            // Gives back the place taken above; the task stays queued for an existing worker or
            // one that a later post starts.
            --state->workers;
            eng::Log(eng::LogLevel::Warning, "WorkerPool",
                     std::string("could not start a worker: ") + error.what());
        }
    }
    state->wake.notify_one();
}

} // namespace ZVCore
