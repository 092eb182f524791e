// The application's version text, fixed at build time.
#pragma once

#include <string_view>

namespace ZVCore {

struct EmbededVersion {
    static constexpr std::string_view Version = "1.3.7.1805";
};

} // namespace ZVCore
