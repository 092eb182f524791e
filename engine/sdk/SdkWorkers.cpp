/*
 * Starts one thread per piece of work; JoinAll takes the list first and waits unlocked, so running
 * work can still call Start.
 */
#include "engine/sdk/SdkWorkers.hpp"

namespace eng::sdk {

void SdkWorkers::Start(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back(std::move(work));
}

void SdkWorkers::JoinAll() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}

} // namespace eng::sdk
