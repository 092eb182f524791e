// Persistent singleton component that hosts timed routines for plain objects. Needs eng_routines.
#pragma once

#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

namespace ZVCore {

class CoroutineHelper final : public MonoSingleton<CoroutineHelper> {
public:
    // Starts the routine on this object (up to its first wait) and returns its handle.
    eng::RoutineHandle Run(eng::Routine routine);
    void Stop(const eng::RoutineHandle& routine);

protected:
    void Init() override {}
};

} // namespace ZVCore
