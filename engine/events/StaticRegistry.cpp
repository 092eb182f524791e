/*
 * Keeps an ordered list of reset functions behind one mutex and runs them on demand. Both Register
 * overloads go through Add, which hands out the id that Unregister takes later. ResetAll first
 * copies the ids, then looks each hook up again just before calling it, so the list may change
 * while hooks run.
 */
#include "engine/events/StaticRegistry.hpp"

#include "engine/core/Log.hpp"

#include <exception>
#include <mutex>
#include <utility>

namespace eng {
namespace {

struct Hook {
    ResetHookId id;
    std::string name;
    std::function<void()> reset;
};

struct Registry {
    std::mutex mutex;
    std::vector<Hook> hooks;
    // Starts at 1 and only grows, so 0 stays free to mean "not registered" and an id copied by
    // ResetAll cannot come to name a newer hook.
    ResetHookId nextId = 1;
};

// Never destroyed: static events unregister from their destructors during exit, in any order.
Registry& Instance() {
    static Registry* registry = new Registry();
    return *registry;
}

ResetHookId Add(std::string name, std::function<void()> reset) {
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    // An empty name skips the search, so unnamed hooks add up; for a name already present the new
    // function is dropped.
    if (!name.empty()) {
        for (const auto& hook : registry.hooks)
            if (hook.name == name) return hook.id;
    }
    const ResetHookId id = registry.nextId++;
    registry.hooks.push_back(Hook{id, std::move(name), std::move(reset)});
    return id;
}

} // namespace

ResetHookId StaticRegistry::Register(std::string_view name, std::function<void()> reset) {
    // Calling an empty std::function would throw, so none enters the list.
    if (!reset) return 0;
    return Add(std::string(name), std::move(reset));
}

ResetHookId StaticRegistry::Register(std::function<void()> reset) {
    if (!reset) return 0;
    return Add({}, std::move(reset));
}

void StaticRegistry::Unregister(ResetHookId id) {
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.hooks, [id](const Hook& hook) { return hook.id == id; });
}

void StaticRegistry::ResetAll() {
    auto& registry = Instance();
    std::vector<ResetHookId> ids;
    {
        std::lock_guard lock(registry.mutex);
        ids.reserve(registry.hooks.size());
        for (const auto& hook : registry.hooks)
            ids.push_back(hook.id);
    }
    // Hooks run outside the lock, looked up one at a time, so a hook that destroys an object holding
    // another registered hook cannot leave a dangling call behind.
    for (const ResetHookId id : ids) {
        std::function<void()> reset;
        std::string name;
        {
            std::lock_guard lock(registry.mutex);
            for (const auto& hook : registry.hooks) {
                if (hook.id == id) {
                    // A copy, so a hook that unregisters itself does not destroy the function
                    // being run. The lock is released before the call because std::mutex is not
                    // recursive and the hook may call Register or Unregister.
                    reset = hook.reset;
                    name = hook.name;
                    break;
                }
            }
        }
        // Still empty when the hook was unregistered after the ids were copied.
        if (!reset) continue;
        try {
            reset();
        } catch (const std::exception& e) {
            Log(LogLevel::Error, "events", "reset hook " + name + " threw: " + e.what());
        } catch (...) {
            Log(LogLevel::Error, "events", "reset hook " + name + " threw");
        }
    }
}

std::vector<std::string> StaticRegistry::Names() {
    auto& registry = Instance();
    std::lock_guard lock(registry.mutex);
    std::vector<std::string> names;
    for (const auto& hook : registry.hooks)
        if (!hook.name.empty()) names.push_back(hook.name);
    return names;
}

} // namespace eng
