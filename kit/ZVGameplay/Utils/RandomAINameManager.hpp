// Display names for computer players: two fixed tables (255 names, and 271 for the restricted list)
// read in table order through one shared cursor, shuffled only on request. Needs eng_device.
#pragma once

#include <string>

namespace ZVGameplay {

class RandomAINameManager {
public:
    RandomAINameManager() = delete;

    static constexpr int NAME_COUNT = 255;
    static constexpr int RESTRICTED_NAME_COUNT = 271;

    [[nodiscard]] static std::string GetRandomName();
    [[nodiscard]] static std::string GetRandomNameRestricted();
    // Seeds the engine's random generator when newSeed > 0, then shuffles both tables; the cursor stays.
    static void ShuffleList(int newSeed);
};

} // namespace ZVGameplay
