/*
 * Records each requested URL, then passes it to the installed handler, if there is one. The log
 * and handler share one mutex, and a reset empties only the log.
 */
#include "engine/device/OpenUrl.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <mutex>
#include <utility>

namespace eng {
namespace {

struct UrlState {
    std::mutex mutex;
    std::vector<std::string> log;
    OpenUrlHandler handler;
};

UrlState& State() {
    static UrlState state;
    static const ResetHookId hook = StaticRegistry::Register("eng.OpenUrl", [] {
        std::lock_guard lock(state.mutex);
        state.log.clear();
    });
    (void)hook;
    return state;
}

} // namespace

void OpenUrl(std::string_view url) {
    auto& state = State();
    OpenUrlHandler handler;
    {
        std::lock_guard lock(state.mutex);
        state.log.emplace_back(url);
        // Copied so the call happens after the lock is released; a handler may then call OpenUrl
        // or SetOpenUrlHandler without deadlocking.
        handler = state.handler;
    }
    if (handler) handler(std::string(url));
}

std::vector<std::string> OpenedUrls() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.log;
}

OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.handler, std::move(handler));
}

} // namespace eng
