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

void WaitForThreadedTask::await_suspend(eng::Routine::CoHandle handle) noexcept {
    eng::WaitWhile wait([running = m_isRunning] { return running->load(std::memory_order_acquire); });
    wait.await_suspend(handle);
}

void WaitForThreadedTask::await_resume() {
    Join();
}

void WaitForThreadedTask::Join() noexcept {
    if (m_thread.joinable()) m_thread.join();
}

} // namespace ZVCore
