/*
 * Opens the component's own StartRoutine and StopRoutine to outside callers, passing the arguments
 * straight through.
 */
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <utility>

namespace ZVCore {

eng::RoutineHandle CoroutineHelper::Run(eng::Routine routine) {
    return StartRoutine(std::move(routine));
}

void CoroutineHelper::Stop(const eng::RoutineHandle& routine) {
    StopRoutine(routine);
}

} // namespace ZVCore
