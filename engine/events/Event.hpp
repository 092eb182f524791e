// Multicast event for the kit's static hubs. Subscribers are named by owner + operation, so an equal
// subscription unsubscribes the right one. Needs the platform log (eng_core) for caught exceptions.
#pragma once

#include "engine/events/EventToken.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

namespace detail {
// Logs a subscriber exception that a guarded raise caught (error level, category "events").
void ReportEventFault(std::string_view eventName, std::string_view message) noexcept;
} // namespace detail

template <class M>
concept MemberFunction = std::is_member_function_pointer_v<M>;

// Marks an event as static hub state: ResetAllStatics clears its subscribers.
struct StaticHubTag {
    explicit StaticHubTag() = default;
};
inline constexpr StaticHubTag STATIC_HUB{};

// Add and remove swap an immutable list under a short lock; a raise walks the list it found, so a handler
// removed during a raise still runs in that raise and one added during a raise waits for the next.
// Safe to add, remove and raise from any thread. Owners are identities only: a subscriber must
// unsubscribe before it dies.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    explicit Event(std::string name) : m_name(std::move(name)) {}
    Event(StaticHubTag, std::string name) : m_name(std::move(name)) {
        m_resetHook = StaticRegistry::Register([this] { Clear(); });
    }
    ~Event() {
        if (m_resetHook != 0) StaticRegistry::Unregister(m_resetHook);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Named subscription; subscribing the same owner + operation twice adds it twice.
    EventToken Subscribe(const void* owner, std::string_view operation, Handler handler) {
        return Add(EventToken(owner, std::string(operation)), std::move(handler));
    }

    // Method subscription: `hub.OnLogin.Subscribe(this, &Screen::HandleLogin)`.
    template <class T, MemberFunction Method> EventToken Subscribe(T* owner, Method method) {
        return Add(EventToken::ForMethod(owner, method),
                   [owner, method](Args... args) { std::invoke(method, owner, args...); });
    }

    // Free-function subscription, named by the function itself.
    template <std::same_as<void (*)(Args...)> Fn> EventToken Subscribe(Fn function) {
        return Add(EventToken::ForFunction(function), Handler(function));
    }

    // Anonymous subscription (lambdas): only the returned token removes it.
    EventToken Subscribe(Handler handler) { return Add(EventToken::Unique(), std::move(handler)); }

    // Removes the most recent subscription equal to the token; false when there is none.
    bool Unsubscribe(const EventToken& token) {
        std::lock_guard lock(m_mutex);
        if (!m_list) return false;
        for (auto it = m_list->rbegin(); it != m_list->rend(); ++it) {
            if (it->token == token) {
                auto next = std::make_shared<List>(*m_list);
                next->erase(next->begin() + (std::distance(it, m_list->rend()) - 1));
                m_list = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }

    template <class T, MemberFunction Method> bool Unsubscribe(T* owner, Method method) {
        return Unsubscribe(EventToken::ForMethod(owner, method));
    }

    template <std::same_as<void (*)(Args...)> Fn> bool Unsubscribe(Fn function) {
        return Unsubscribe(EventToken::ForFunction(function));
    }

    [[nodiscard]] bool Contains(const EventToken& token) const {
        auto list = Snapshot();
        if (!list) return false;
        for (const auto& entry : *list)
            if (entry.token == token) return true;
        return false;
    }

    [[nodiscard]] std::size_t Count() const {
        auto list = Snapshot();
        return list ? list->size() : 0;
    }

    [[nodiscard]] bool Empty() const { return Count() == 0; }

    void Clear() {
        std::lock_guard lock(m_mutex);
        m_list = nullptr;
    }

    // Calls every subscriber in subscription order. A subscriber that throws is logged and the raise
    // goes on with the next one: the safe default for hubs.
    void Raise(Args... args) const {
        auto list = Snapshot();
        if (!list) return;
        for (const auto& entry : *list) {
            try {
                entry.handler(args...);
            } catch (const std::exception& e) {
                detail::ReportEventFault(m_name, e.what());
            } catch (...) {
                detail::ReportEventFault(m_name, "unknown exception");
            }
        }
    }

    // Plain multicast call: the first exception stops the raise and reaches the caller.
    void RaiseUnguarded(Args... args) const {
        auto list = Snapshot();
        if (!list) return;
        for (const auto& entry : *list)
            entry.handler(args...);
    }

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }

private:
    struct Entry {
        EventToken token;
        Handler handler;
    };
    using List = std::vector<Entry>;

    EventToken Add(EventToken token, Handler handler) {
        if (!handler) return {};
        std::lock_guard lock(m_mutex);
        auto next = m_list ? std::make_shared<List>(*m_list) : std::make_shared<List>();
        next->push_back(Entry{token, std::move(handler)});
        m_list = std::move(next);
        return token;
    }

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_list;
    }

    std::string m_name;
    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
    ResetHookId m_resetHook = 0;
};

} // namespace eng
