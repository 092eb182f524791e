// Private to eng_physics: threads a world step shares work with. The step stays on the calling thread;
// Run hands tasks to the helpers and takes its own share, and returns once every task is done.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace eng::detail {

class StepWorkers {
public:
    StepWorkers() = default;
    ~StepWorkers();
    StepWorkers(const StepWorkers&) = delete;
    StepWorkers& operator=(const StepWorkers&) = delete;

    // Helper threads besides the caller (0: the caller does everything). Not during a Run.
    void Resize(int helpers);
    [[nodiscard]] int Helpers() const noexcept { return static_cast<int>(m_threads.size()); }

    // Calls task(index, worker) once for each index in [0, count): worker is 0 for the calling thread and
    // 1..Helpers() for the helpers, so a task may use per-worker scratch. Tasks run in any order and side by
    // side: each must touch only its own state. A task must not throw.
    template <class Task> void Run(int count, Task&& task) {
        RunErased(
            count,
            [](void* context, int index, int worker) {
                (*static_cast<std::remove_reference_t<Task>*>(context))(index, worker);
            },
            &task);
    }

private:
    using Call = void (*)(void* context, int index, int worker);
    void RunErased(int count, Call call, void* context);
    void Work(int worker, std::uint32_t seen);
    void Take(int worker);
    void Stop();

    std::vector<std::thread> m_threads;
    std::atomic<std::uint32_t> m_generation{0}; // bumped to start a run (or to stop)
    std::atomic<int> m_next{0};                 // next task index to take
    std::atomic<int> m_busy{0};                 // helpers still in the run
    std::atomic<bool> m_stop{false};
    int m_count = 0;
    Call m_call = nullptr;
    void* m_context = nullptr;
};

} // namespace eng::detail
