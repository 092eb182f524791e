// Timed routines: C++20 coroutines returning eng::Routine, started on a component (or on the
// RoutineRunner for plain objects) and resumed by the engine's frame phases. Needs eng_core.
//
//   eng::Routine Blink(Light& light) {
//       while (true) { light.Toggle(); co_await eng::WaitSeconds(0.5f); }
//   }
//   m_blink = StartRoutine(Blink(*this));
//
// Resume points (a wait started in a frame never resumes before the next frame's phase, except
// EndOfFrame and NextFixedStep):
//   NextFrame, WaitSeconds, WaitRealSeconds, WaitUntil, WaitWhile  phase 5 of a later frame
//   EndOfFrame                                        phase 8 of this frame (next frame if awaited there)
//   NextFixedStep                                     inside the next fixed step, after components'
//                                                     OnFixedStep and before the physics step
//   co_await OtherRoutine()                           runs it at once; continues when it ends
// A stopped routine never resumes and its frame (with any nested routine) is destroyed. An exception
// escaping a routine is logged and ends that routine (with its parents).
#pragma once

#include "engine/core/Component.hpp"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

namespace detail {
class RoutineScheduler;
inline constexpr std::uint32_t NO_TASK = 0xffffffffu;
} // namespace detail

// Names a started routine; reads false once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    [[nodiscard]] bool IsRunning() const noexcept;
    explicit operator bool() const noexcept { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class detail::RoutineScheduler;
    RoutineHandle(std::uint32_t index, std::uint32_t generation) : m_index(index), m_generation(generation) {}
    std::uint32_t m_index = detail::NO_TASK;
    std::uint32_t m_generation = 0;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoHandle handle) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::uint32_t task = detail::NO_TASK;
        std::coroutine_handle<> continuation; // the awaiting parent, for a nested routine

        Routine get_return_object() noexcept { return Routine(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    [[nodiscard]] bool Valid() const noexcept { return static_cast<bool>(m_handle); }

    // co_await child: runs the child inside the awaiting routine's task until it ends.
    struct NestedAwaiter {
        CoHandle child;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(CoHandle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{m_handle}; }

private:
    friend class detail::RoutineScheduler;
    explicit Routine(CoHandle handle) noexcept : m_handle(handle) {}
    void Reset() noexcept {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    CoHandle Release() noexcept { return std::exchange(m_handle, {}); }

    CoHandle m_handle;
};

namespace detail {

enum class WaitKind : std::uint8_t {
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Condition,
    EndOfFrame,
    FixedStep
};

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition; // resume when it returns `until`
    bool until = true;
};

// Registers the suspended routine `handle` with the current engine's scheduler.
void SuspendRoutine(Routine::CoHandle handle, WaitRequest request) noexcept;

struct WaitAwaiter {
    explicit WaitAwaiter(WaitKind kind, double seconds = 0.0, std::function<bool()> condition = {},
                         bool until = true) {
        request.kind = kind;
        request.seconds = seconds;
        request.condition = std::move(condition);
        request.until = until;
    }
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle handle) noexcept { SuspendRoutine(handle, std::move(request)); }
    void await_resume() const noexcept {}
};

} // namespace detail

// co_await eng::NextFrame();
struct NextFrame : detail::WaitAwaiter {
    NextFrame() : WaitAwaiter(detail::WaitKind::NextFrame) {}
};
// Scaled seconds: with time scale 0 it never elapses.
struct WaitSeconds : detail::WaitAwaiter {
    explicit WaitSeconds(double seconds) : WaitAwaiter(detail::WaitKind::ScaledSeconds, seconds) {}
};
// Real (unscaled clock) seconds.
struct WaitRealSeconds : detail::WaitAwaiter {
    explicit WaitRealSeconds(double seconds) : WaitAwaiter(detail::WaitKind::RealSeconds, seconds) {}
};
struct EndOfFrame : detail::WaitAwaiter {
    EndOfFrame() : WaitAwaiter(detail::WaitKind::EndOfFrame) {}
};
struct NextFixedStep : detail::WaitAwaiter {
    NextFixedStep() : WaitAwaiter(detail::WaitKind::FixedStep) {}
};
// Polled in phase 5 of each later frame; resumes the first frame it reads true.
struct WaitUntil : detail::WaitAwaiter {
    explicit WaitUntil(std::function<bool()> condition)
        : WaitAwaiter(detail::WaitKind::Condition, 0.0, std::move(condition), true) {}
};
// Resumes the first frame `condition` reads false.
struct WaitWhile : detail::WaitAwaiter {
    explicit WaitWhile(std::function<bool()> condition)
        : WaitAwaiter(detail::WaitKind::Condition, 0.0, std::move(condition), false) {}
};

} // namespace eng
