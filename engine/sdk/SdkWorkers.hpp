// Threads a simulator answers from where the real SDK answers off the main thread. They are kept so a
// reset can join them, and no answer outlives the test that scripted it. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::sdk {

class SdkWorkers {
public:
    void Start(std::function<void()> work);
    // Waits for every thread started so far.
    void JoinAll();

private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

} // namespace eng::sdk
