// The step's helper threads: they wait for a run, take task indices from a shared counter until none are
// left, and report back. Between runs a helper spins a little (the next run of a step follows soon) and
// then sleeps on the run counter.
#include "engine/physics/detail/StepWorkers.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ENG_PHYSICS_PAUSE() _mm_pause()
#else
#define ENG_PHYSICS_PAUSE() ((void)0)
#endif

namespace eng::detail {

namespace {
// About 20-50 microseconds of pausing before a waiting thread sleeps.
constexpr int SPIN = 4000;
} // namespace

StepWorkers::~StepWorkers() {
    Stop();
}

void StepWorkers::Resize(int helpers) {
    helpers = helpers < 0 ? 0 : helpers;
    if (helpers == Helpers()) return;
    Stop();
    m_stop.store(false, std::memory_order_relaxed);
    m_threads.reserve(static_cast<std::size_t>(helpers));
    // A helper waits for the run after this one, even if it starts only once that run is under way.
    const std::uint32_t start = m_generation.load(std::memory_order_relaxed);
    for (int i = 0; i < helpers; ++i)
        m_threads.emplace_back([this, worker = i + 1, start] { Work(worker, start); });
}

void StepWorkers::Stop() {
    if (m_threads.empty()) return;
    m_stop.store(true, std::memory_order_relaxed);
    m_generation.fetch_add(1, std::memory_order_release);
    m_generation.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

void StepWorkers::Take(int worker) {
    for (;;) {
        const int index = m_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_count) return;
        m_call(m_context, index, worker);
    }
}

void StepWorkers::RunErased(int count, Call call, void* context) {
    if (count <= 0) return;
    if (m_threads.empty() || count == 1) {
        for (int i = 0; i < count; ++i)
            call(context, i, 0);
        return;
    }
    m_count = count;
    m_call = call;
    m_context = context;
    m_next.store(0, std::memory_order_relaxed);
    m_busy.store(Helpers(), std::memory_order_relaxed);
    m_generation.fetch_add(1, std::memory_order_release);
    m_generation.notify_all();
    Take(0);
    for (int spin = 0;; ++spin) {
        const int busy = m_busy.load(std::memory_order_acquire);
        if (busy == 0) break;
        if (spin < SPIN) {
            ENG_PHYSICS_PAUSE();
        } else {
            m_busy.wait(busy, std::memory_order_acquire);
        }
    }
}

void StepWorkers::Work(int worker, std::uint32_t seen) {
    for (;;) {
        std::uint32_t now = seen;
        for (int spin = 0; now == seen; ++spin) {
            if (spin < SPIN) {
                ENG_PHYSICS_PAUSE();
            } else {
                m_generation.wait(seen, std::memory_order_acquire);
            }
            now = m_generation.load(std::memory_order_acquire);
        }
        seen = now;
        if (m_stop.load(std::memory_order_relaxed)) return;
        Take(worker);
        if (m_busy.fetch_sub(1, std::memory_order_acq_rel) == 1) m_busy.notify_one();
    }
}

} // namespace eng::detail
