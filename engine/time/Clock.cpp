/*
 * Reads the monotonic steady clock as fractional seconds, unaffected by wall-clock changes.
 */
#include "engine/time/Clock.hpp"

#include <chrono>

namespace eng {

double RealClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace eng
