#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Threading/WorkerPool.hpp"

#include <exception>
#include <string>

namespace ZVCore {
namespace {

constexpr std::size_t INITIAL_CAPACITY = 8;
constexpr const char* OBJECT_NAME = "ActionsDispatcher";

} // namespace

std::atomic<ActionsDispatcher*> ActionsDispatcher::s_instance{nullptr};

// The dispatcher creates itself before each engine's first frame.
[[maybe_unused]] static const bool s_hookInstalled = [] {
    ActionsDispatcher::InstallStartupHook();
    return true;
}();

void ActionsDispatcher::InstallStartupHook() {
    eng::Engine::RegisterStartupHook(OBJECT_NAME, &ActionsDispatcher::Initialize);
    // Forget only: the dispatcher belongs to its engine, which destroys it.
    eng::StaticRegistry::Register(OBJECT_NAME, [] { s_instance.store(nullptr, std::memory_order_release); });
}

void ActionsDispatcher::Initialize() {
    if (s_instance.load(std::memory_order_acquire) != nullptr || eng::Engine::Current() == nullptr) return;
    eng::Object& object = eng::Object::Create(OBJECT_NAME);
    ActionsDispatcher& dispatcher = object.AddComponent<ActionsDispatcher>();
    s_instance.store(&dispatcher, std::memory_order_release);
    object.SetPersistent(true);
}

ActionsDispatcher* ActionsDispatcher::Instance() noexcept {
    return s_instance.load(std::memory_order_acquire);
}

ActionsDispatcher::ActionsDispatcher() {
    m_backlog.reserve(INITIAL_CAPACITY);
    m_actions.reserve(INITIAL_CAPACITY);
}

ActionsDispatcher::~ActionsDispatcher() {
    Detach();
}

void ActionsDispatcher::OnCreate() {
    // Before the components' updates, so a posted action sees the frame from its start.
    m_system = eng::Engine::Current()->AddSystem(eng::Phase::PreUpdate, OBJECT_NAME, [this] { HandOver(); });
}

void ActionsDispatcher::OnDestroy() {
    Detach();
}

void ActionsDispatcher::Detach() noexcept {
    if (m_system != 0) {
        if (eng::Engine* engine = eng::Engine::Current()) engine->RemoveSystem(m_system);
        m_system = 0;
    }
    ActionsDispatcher* self = this;
    s_instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void ActionsDispatcher::RunOnMainThread(Action action) {
    if (!action) return;
    std::lock_guard lock(m_lock);
    m_backlog.push_back(std::move(action));
    m_queued.store(true, std::memory_order_release);
}

void ActionsDispatcher::RunAsync(Action action) {
    WorkerPool::Post(std::move(action));
}

void ActionsDispatcher::HandOver() {
    if (!m_queued.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(m_lock);
        m_backlog.swap(m_actions);
        m_queued.store(false, std::memory_order_relaxed);
        ++m_handOvers;
    }
    // Outside the lock, so an action may post more (they run at the next frame). One that throws is
    // logged and the rest of the batch still runs.
    for (Action& action : m_actions) {
        try {
            action();
        } catch (const std::exception& error) {
            eng::Log(eng::LogLevel::Error, OBJECT_NAME, std::string("posted action threw: ") + error.what());
        } catch (...) {
            eng::Log(eng::LogLevel::Error, OBJECT_NAME, "posted action threw");
        }
    }
    m_actions.clear();
}

} // namespace ZVCore
