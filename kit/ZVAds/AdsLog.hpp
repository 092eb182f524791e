// The ads area's log lines (category "ads"). Needs eng_core.
#pragma once

#include "engine/core/Log.hpp"

#include <exception>
#include <functional>
#include <string_view>

namespace ZVAds {

inline void AdsWarning(std::string_view message) {
    eng::Log(eng::LogLevel::Warning, "ads", message);
}
inline void AdsError(std::string_view message) {
    eng::Log(eng::LogLevel::Error, "ads", message);
}

// Runs a caller's callback; an exception it throws is written to the error log and the flow goes on.
template <class... Args>
void InvokeGuarded(std::string_view what, const std::function<void(Args...)>& callback, Args... args) {
    if (!callback) return;
    try {
        callback(args...);
    } catch (const std::exception& error) {
        eng::Log(eng::LogLevel::Error, "ads", std::string(what) + " callback threw: " + error.what());
    } catch (...) {
        eng::Log(eng::LogLevel::Error, "ads", std::string(what) + " callback threw");
    }
}

} // namespace ZVAds
