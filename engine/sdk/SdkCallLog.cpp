/*
 * Keeps calls in a vector behind its own mutex and returns copies, so a reader's list stays
 * unchanged while other threads add or clear.
 */
#include "engine/sdk/SdkCallLog.hpp"

#include "engine/time/Time.hpp"

#include <utility>

namespace eng::sdk {

void SdkCallLog::Add(std::string operation, std::vector<std::string> arguments) {
    // Built before locking, so the frame is the one at the call, not after a wait for the mutex.
    SdkCall call{std::move(operation), std::move(arguments), Time::FrameCount()};
    std::lock_guard lock(m_mutex);
    m_calls.push_back(std::move(call));
}

std::vector<SdkCall> SdkCallLog::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<SdkCall> SdkCallLog::Of(const std::string& operation) const {
    std::lock_guard lock(m_mutex);
    std::vector<SdkCall> out;
    for (const SdkCall& call : m_calls)
        if (call.operation == operation) out.push_back(call);
    return out;
}

void SdkCallLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

} // namespace eng::sdk
