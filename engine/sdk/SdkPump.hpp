// The simulators' main-thread delivery: tasks run from an engine system in a later frame once their
// latency has passed on the engine's clock, and tickers run every frame. Needs eng_core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace eng::sdk {

// A latency that never ends: the answer never comes.
inline constexpr double NEVER = std::numeric_limits<double>::infinity();

using PumpTaskId = std::uint64_t;

// Tasks scheduled during a frame never run in that frame. Delivery needs a live engine; tasks wait
// until one runs.
class SdkPump {
public:
    // Runs `task` on the main thread in the pump of a later frame at least `delaySeconds` of clock time
    // from now (RealtimeSinceStartup). NEVER (or NaN) drops it and returns 0. Tasks due in the same frame
    // run in due order, then in scheduling order. `what` names it in logs.
    static PumpTaskId Schedule(std::string what, double delaySeconds, std::function<void()> task);
    static void Cancel(PumpTaskId id);
    [[nodiscard]] static std::size_t Pending();

    // Runs every frame before the due tasks. Kept across ResetAllStatics: simulators add theirs once.
    static std::uint64_t AddTicker(std::string name, std::function<void()> tick);
    static void RemoveTicker(std::uint64_t id);

    // Hooks the pump into the current engine (idempotent; the simulators call it). Main thread.
    static void Attach();

    // Drops every pending task (ResetAllStatics does this).
    static void Reset();
};

} // namespace eng::sdk
