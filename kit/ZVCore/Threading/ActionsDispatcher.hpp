// Hands actions from any thread to the main thread, where they run at the next frame; starts
// fire-and-forget worker tasks. Needs eng_core (a component on its own persistent object, created by an
// engine start-up hook before the first frame).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZVCore {

class ActionsDispatcher final : public eng::Component {
public:
    using Action = std::function<void()>;

    // Creates the "ActionsDispatcher" object once; the engine's start-up hook calls it.
    static void Initialize();
    // Registers Initialize as an engine start-up hook; linking the kit does it, hosts that cleared the
    // hooks call it again (a second registration is harmless).
    static void InstallStartupHook();
    // The dispatcher, or null before Initialize. Readable from any thread; it lives as long as the engine.
    [[nodiscard]] static ActionsDispatcher* Instance() noexcept;

    // Any thread: the action runs on the main thread at the next hand-over, after everything posted
    // before it by the same thread. An empty action is skipped.
    void RunOnMainThread(Action action);

    // Start the action on a worker thread and return at once; nothing waits for it.
    static void RunAsync(Action action);
    template <class State>
    static void RunAsync(std::type_identity_t<std::function<void(State)>> action, State state) {
        if (!action) return;
        RunAsync(Action(
            [action = std::move(action), state = std::move(state)]() mutable { action(std::move(state)); }));
    }

    // Hand-overs carried out so far (each takes the lock once); a frame with nothing posted adds none.
    [[nodiscard]] std::uint64_t HandOverCount() const noexcept { return m_handOvers; }

    ActionsDispatcher();
    ~ActionsDispatcher() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void HandOver();
    void Detach() noexcept;

    static std::atomic<ActionsDispatcher*> s_instance;

    std::mutex m_lock;
    std::atomic<bool> m_queued{false};
    std::vector<Action> m_backlog;
    std::vector<Action> m_actions;
    std::uint64_t m_handOvers = 0;
    eng::SystemId m_system = 0;
};

} // namespace ZVCore
