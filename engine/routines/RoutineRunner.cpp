/*
 * Forwards calls on ownerless routines to the current engine's scheduler, passing nullptr as the
 * owner. Start creates the scheduler when needed, while the others look for an existing one and do
 * nothing, or count zero, without it.
 */
#include "engine/routines/RoutineRunner.hpp"

#include "engine/routines/RoutineScheduler.hpp"

namespace eng {

RoutineHandle RoutineRunner::Start(Routine routine) {
    return detail::RoutineScheduler::Get().Start(std::move(routine), nullptr);
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find()) scheduler->Stop(handle);
}

void RoutineRunner::StopAll() {
    if (detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find())
        scheduler->StopOwnedBy(nullptr);
}

std::size_t RoutineRunner::LiveCount() {
    const detail::RoutineScheduler* scheduler = detail::RoutineScheduler::Find();
    return scheduler ? scheduler->LiveCount() : 0;
}

} // namespace eng
