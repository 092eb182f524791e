/*
 * Makes the identities that tell event subscriptions apart and logs exceptions caught during a
 * guarded raise.
 */
#include "engine/events/Event.hpp"

#include "engine/core/Log.hpp"

#include <atomic>
#include <string>

namespace eng {
EventToken EventToken::Unique() {
    static std::atomic<std::uint64_t> next{1};
    EventToken token;
    // Relaxed order is enough: each caller needs a different number, and no other data is
    // published through it.
    token.m_serial = next.fetch_add(1, std::memory_order_relaxed);
    return token;
}

std::string EventToken::BytesKey(char kind, const void* bytes, std::size_t size) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    key.reserve(1 + size * 2);
    key.push_back(kind);
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Two digits per byte keep the key's length fixed for a given size: kind 'm' with bytes 0A FF
    // gives "m0aff".
    for (std::size_t i = 0; i < size; ++i) {
        key.push_back(HEX[p[i] >> 4]);
        key.push_back(HEX[p[i] & 0xF]);
    }
    return key;
}

namespace detail {

void ReportEventFault(std::string_view eventName, std::string_view message) noexcept {
    try {
        std::string text(eventName.empty() ? std::string_view("(unnamed event)") : eventName);
        text += ": subscriber threw: ";
        text += message;
        Log(LogLevel::Error, "events", text);
    } catch (...) {
        // Nothing may escape a guarded raise, not even a failing log sink.
    }
}

} // namespace detail

} // namespace eng
