// A wait condition for timed routines: runs one action on a new thread and lets the waiting routine
// resume at the first frame after the action ended. Needs eng_routines.
//
//   WaitForThreadedTask decode([&] { decoded = Decode(bytes); });
//   co_await decode;   // always a named local: g++ 12 destroys a temporary operand of co_await twice
//                      // (tools/check-co-await enforces it)
//
// The action must touch only data the waiting routine leaves alone until it resumes.
#pragma once

#include "engine/routines/Routine.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ZVCore {

// Accepted for the callers' sake; every task thread runs at the platform's normal priority.
enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

class WaitForThreadedTask {
public:
    // Starts the action at once. An exception escaping it is swallowed: the waiting routine resumes as if
    // it had returned.
    explicit WaitForThreadedTask(std::function<void()> action,
                                 ThreadPriority priority = ThreadPriority::Normal);
    // Joins the thread; when the waiting routine was stopped early this waits for the action to end.
    ~WaitForThreadedTask();
    WaitForThreadedTask(const WaitForThreadedTask&) = delete;
    WaitForThreadedTask& operator=(const WaitForThreadedTask&) = delete;

    // True from construction until the action has ended.
    [[nodiscard]] bool IsRunning() const noexcept { return m_isRunning->load(std::memory_order_acquire); }

    // Awaitable in an eng::Routine (even when the action already ended, it resumes at a later frame).
    bool await_ready() const noexcept { return false; }
    void await_suspend(eng::Routine::CoHandle handle) noexcept;
    void await_resume();

private:
    void Join() noexcept;

    std::shared_ptr<std::atomic<bool>> m_isRunning;
    std::thread m_thread;
};

} // namespace ZVCore
