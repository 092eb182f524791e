// Which wallet start-up builds. Standard library only.
#pragma once

#include <cstdint>

namespace ZVGameCore {

enum class BankType : std::int32_t { NONE = 0, LOCAL_BANK = 1, PELTO_BANK = 2 };

} // namespace ZVGameCore
