// Names one event subscription: an owner identity plus an operation. Equal tokens name the same
// subscriber, which is how an unsubscribe finds the entry to remove.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace eng {

class EventToken {
public:
    EventToken() = default;
    EventToken(const void* owner, std::string operation)
        : m_owner(owner), m_operation(std::move(operation)) {}

    // A token equal to no other; for anonymous subscriptions.
    [[nodiscard]] static EventToken Unique();

    // A member function names the operation; equal owner + method give equal tokens.
    template <class T, class Method>
    [[nodiscard]] static EventToken ForMethod(const T* owner, Method method) {
        return EventToken(static_cast<const void*>(owner), BytesKey('m', &method, sizeof(method)));
    }

    template <class Fn> [[nodiscard]] static EventToken ForFunction(Fn function) {
        return EventToken(nullptr, BytesKey('f', &function, sizeof(function)));
    }

    [[nodiscard]] const void* Owner() const noexcept { return m_owner; }
    [[nodiscard]] const std::string& Operation() const noexcept { return m_operation; }
    // A default token names nothing (also what a subscribe with an empty handler returns).
    [[nodiscard]] bool Empty() const noexcept {
        return m_owner == nullptr && m_operation.empty() && m_serial == 0;
    }

    friend bool operator==(const EventToken&, const EventToken&) = default;

private:
    static std::string BytesKey(char kind, const void* bytes, std::size_t size);

    const void* m_owner = nullptr;
    std::string m_operation;
    std::uint64_t m_serial = 0;
};

} // namespace eng
