// Bullet calls a pair of hooks around each of its profile zones; these time them on the recording thread
// with a stack of open zones, and hand the time to the phase of the zone's name.
#include "bench/battle/BulletPhases.hpp"

#include <LinearMath/btQuickprof.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace bench {

using Clock = std::chrono::steady_clock;

// Bullet's hooks are plain function pointers with no user data, so all recording state is static
// and Leave finds its target through `recording`.
struct PhaseHooks {
    struct Open {
        // Only the pointer is kept, so the text must outlive the zone; Leave copies it when it
        // adds a new Phase.
        const char* name;
        Clock::time_point start;
    };
    static inline BulletPhases* recording = nullptr;
    static inline btEnterProfileZoneFunc* previousEnter = nullptr;
    static inline btLeaveProfileZoneFunc* previousLeave = nullptr;
    static inline thread_local bool onThread = false;
    static inline thread_local std::vector<Open> open;

    static void Enter(const char* name) {
        if (onThread) open.push_back({name, Clock::now()});
    }
    static void Leave() {
        // An empty stack here means the zone was entered before Start, so its leave has no start
        // time to match.
        if (!onThread || open.empty() || !recording) return;
        const Open zone = open.back();
        open.pop_back();
        // Inner zones are not subtracted: an outer zone of 5 ms holding one of 3 ms adds 5 and 3,
        // so phases can sum to more than the step.
        const double seconds = std::chrono::duration<double>(Clock::now() - zone.start).count();
        std::vector<BulletPhases::Phase>& phases = recording->m_phases;
        auto phase = std::find_if(phases.begin(), phases.end(), [&zone](const BulletPhases::Phase& p) {
            return std::strcmp(p.name.c_str(), zone.name) == 0;
        });
        // Inserting may move the vector's storage, so the iterator is taken anew from insert.
        if (phase == phases.end()) phase = phases.insert(phases.end(), BulletPhases::Phase{zone.name});
        phase->seconds += seconds;
        ++phase->calls;
    }
};

void BulletPhases::Start() {
    m_phases.clear();
    PhaseHooks::recording = this;
    PhaseHooks::onThread = true;
    // Drops zones still open when an earlier recording on this thread stopped.
    PhaseHooks::open.clear();
    // With Enter already installed, the saved hooks are kept; saving again would make Stop restore
    // Enter itself.
    if (btGetCurrentEnterProfileZoneFunc() != &PhaseHooks::Enter) {
        PhaseHooks::previousEnter = btGetCurrentEnterProfileZoneFunc();
        PhaseHooks::previousLeave = btGetCurrentLeaveProfileZoneFunc();
    }
    btSetCustomEnterProfileZoneFunc(&PhaseHooks::Enter);
    btSetCustomLeaveProfileZoneFunc(&PhaseHooks::Leave);
}

void BulletPhases::Stop() {
    // A recording that another Start took over must not remove the newer one's hooks.
    if (PhaseHooks::recording != this) return;
    btSetCustomEnterProfileZoneFunc(PhaseHooks::previousEnter);
    btSetCustomLeaveProfileZoneFunc(PhaseHooks::previousLeave);
    PhaseHooks::recording = nullptr;
    PhaseHooks::onThread = false;
}

void BulletPhases::Print(const char* title, long steps) const {
    std::vector<Phase> sorted = m_phases;
    std::sort(sorted.begin(), sorted.end(),
              [](const Phase& a, const Phase& b) { return a.seconds > b.seconds; });
    std::printf("  %s: Bullet's phases on the stepping thread (inclusive)\n", title);
    std::printf("      %-44s %10s %12s %10s\n", "phase", "total s", "ms per step", "calls");
    for (const Phase& phase : sorted) {
        // 0.6 s over 300 steps prints as 2.000 ms; zero steps print 0 instead of dividing.
        std::printf("      %-44s %10.2f %12.3f %10ld\n", phase.name.c_str(), phase.seconds,
                    steps > 0 ? 1000.0 * phase.seconds / static_cast<double>(steps) : 0.0, phase.calls);
    }
}

} // namespace bench
