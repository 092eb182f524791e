// Host for routines that belong to no component (plain objects, static services). They live until they
// end, are stopped, or the engine goes away; scene loads do not stop them. Needs eng_core.
#pragma once

#include "engine/routines/Routine.hpp"

#include <cstddef>

namespace eng {

class RoutineRunner {
public:
    // Runs the routine up to its first wait (in the current engine).
    static RoutineHandle Start(Routine routine);
    static void Stop(const RoutineHandle& handle);
    // Stops every routine started here (not those owned by components).
    static void StopAll();
    // Routines alive in the current engine, owned by components or not.
    [[nodiscard]] static std::size_t LiveCount();
};

} // namespace eng
