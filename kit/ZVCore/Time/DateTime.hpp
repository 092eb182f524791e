// The kit's date-time: a UTC instant counted in 100-ns ticks from 1970-01-01 00:00:00. Standard library
// only.
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace ZVCore {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::sys_time<Ticks>;

inline constexpr std::int64_t TICKS_PER_MILLISECOND = 10'000;

} // namespace ZVCore
