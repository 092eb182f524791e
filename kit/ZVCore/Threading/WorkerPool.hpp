// Background workers for fire-and-forget tasks. Needs the platform log (eng_core).
// The workers share their queue with the pool and are never joined, so process exit does not wait for a
// task that is still running.
#pragma once

#include <functional>

namespace ZVCore {

class WorkerPool {
public:
    WorkerPool() = delete;

    // Queues the task and returns at once. An exception escaping the task is logged. An empty task is
    // skipped.
    static void Post(std::function<void()> task);
};

} // namespace ZVCore
