#include "kit/ZVCore/Threading/WaitForThreadedTask.hpp"

#include "engine/core/Log.hpp"

#include <string>
#include <system_error>
#include <utility>

namespace ZVCore {
namespace {

void RunSwallowing(const std::function<void()>& action) noexcept {
    try {
        if (action) action();
    } catch (...) {
        // The waiting routine is not told; it resumes either way.
    }
}

} // namespace

WaitForThreadedTask::WaitForThreadedTask(std::function<void()> action, ThreadPriority /*priority*/)
    : m_isRunning(std::make_shared<std::atomic<bool>>(true)) {
    // Shared, so the action is still at hand when the thread cannot be started.
    auto work = std::make_shared<std::function<void()>>(std::move(action));
    try {
        m_thread = std::thread([running = m_isRunning, work]() mutable {
            RunSwallowing(*work);
            work.reset(); // the captures go before the routine may resume
            running->store(false, std::memory_order_release);
        });
    } catch (const std::system_error& error) {
        // No thread to be had: do the work here rather than leave the routine waiting for ever.
        eng::Log(eng::LogLevel::Warning, "WaitForThreadedTask",
                 std::string("no thread, running the task inline: ") + error.what());
        RunSwallowing(*work);
        m_isRunning->store(false, std::memory_order_release);
    }
}

WaitForThreadedTask::~WaitForThreadedTask() {
    Join();
}

namespace {
// Joins when the last owner lets go: the scheduler drops the wait condition when the routine resumes
// (the action has ended by then) or when the routine is stopped early (then it waits for the action).
struct ThreadJoiner {
    std::thread thread;
    ~ThreadJoiner() {
        if (thread.joinable()) thread.join();
    }
};
} // namespace

bool WaitForThreadedTask::IsRunning() const noexcept {
    return m_isRunning && m_isRunning->load(std::memory_order_acquire);
}

void WaitForThreadedTask::await_suspend(eng::Routine::CoHandle handle) noexcept {
    // Everything this object owns moves into the wait, so that a temporary awaiter is left empty: g++ 12
    // destroys the temporary operand of a co_await twice, which is only harmless for an empty object.
    auto joiner = std::make_shared<ThreadJoiner>();
    joiner->thread = std::move(m_thread);
    eng::WaitWhile wait([running = std::move(m_isRunning), joiner = std::move(joiner)] {
        return running->load(std::memory_order_acquire);
    });
    wait.await_suspend(handle);
}

void WaitForThreadedTask::await_resume() {}

void WaitForThreadedTask::Join() noexcept {
    if (m_thread.joinable()) m_thread.join();
}

} // namespace ZVCore
