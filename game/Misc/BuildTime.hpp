// When this build was made, in epoch milliseconds. Kept for builds that stamp it; nothing reads it.
#pragma once

#include <cstdint>

struct BuildTime {
    static constexpr std::int64_t BUILD_TIME = 1709716924790;
};
