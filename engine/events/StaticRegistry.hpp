// Reset functions for process-wide state (static hubs, current device, the shared random), so each
// test can start from a clean process. Needs the platform log (eng_core).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using ResetHookId = std::uint64_t; // 0 is never a valid id

class StaticRegistry {
public:
    // Registers once per name: a second call with the same name keeps the first function and returns
    // its id, so a hub can call this from code that runs more than once.
    static ResetHookId Register(std::string_view name, std::function<void()> reset);

    // Anonymous registration; every call adds a hook (the owner unregisters it when it goes away).
    static ResetHookId Register(std::function<void()> reset);

    static void Unregister(ResetHookId id);

    // Runs every hook in registration order. A hook may unregister others (they are then skipped) or
    // register new ones (they run from the next reset). A throwing hook is reported and the rest run.
    static void ResetAll();

    [[nodiscard]] static std::vector<std::string> Names();
};

// What tests call between cases.
inline void ResetAllStatics() {
    StaticRegistry::ResetAll();
}

} // namespace eng
