// The engine service that owns started routines and resumes them in the frame's phases (internal to
// eng_routines).
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/routines/Routine.hpp"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::detail {

class RoutineScheduler final : public EngineService {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler() override;

    // The current engine's scheduler (created on first use); Find does not create it.
    static RoutineScheduler& Get();
    static RoutineScheduler* Find() noexcept;

    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopOwnedBy(const Component* owner);
    [[nodiscard]] bool IsRunning(const RoutineHandle& handle) const noexcept;
    [[nodiscard]] std::size_t LiveCount() const noexcept { return m_live; }

    void Suspend(Routine::CoHandle handle, WaitRequest request);
    void MarkFailed(std::uint32_t task) noexcept;
    // Whether a nested routine that just ended may hand control back to its parent.
    [[nodiscard]] bool MayContinue(std::uint32_t task) const noexcept;

    void OnComponentStopped(Component& component) override;

private:
    struct Task {
        Routine::CoHandle root;
        Handle<Component> owner;
        const Component* ownerAddress = nullptr;
        std::uint32_t generation = 1;
        int running = 0;
        bool alive = false;
        bool stopRequested = false;
        bool failed = false;
    };
    struct Wait {
        std::uint32_t task;
        std::uint32_t generation;
        std::coroutine_handle<> handle;
        WaitRequest request;
        std::uint64_t stamp; // frame or fixed step it was registered in
        double due;
        bool consumed;
    };

    void Resume(std::uint32_t task, std::coroutine_handle<> handle);
    void End(std::uint32_t task);
    [[nodiscard]] bool Waiting(const Wait& wait) const noexcept;
    bool Ready(std::size_t frameWait);
    void ResumeWait(std::uint32_t task, std::coroutine_handle<> handle);
    void ResumeFrameWaits();
    void ResumeEndOfFrame();
    void ResumeFixedStep();

    Engine& m_engine;
    std::vector<Task> m_tasks;
    std::vector<std::uint32_t> m_freeTasks;
    std::vector<Wait> m_frameWaits;
    std::vector<Wait> m_endOfFrameWaits;
    std::vector<Wait> m_fixedStepWaits;
    std::size_t m_live = 0;
    std::vector<SystemId> m_systems;
};

} // namespace eng::detail
