// The process-wide "a full-screen ad is showing" flag. It lives in the core so the facade can answer
// before the ads area exists; the ads systems set it. Needs eng_events (reset between tests).
#pragma once

#include <atomic>

namespace ZVCore {

class AdShowingFlag {
public:
    AdShowingFlag() = delete;

    [[nodiscard]] static bool IsShowing() noexcept;
    static void SetShowing(bool showing) noexcept;

private:
    static std::atomic<bool> s_showing;
};

} // namespace ZVCore
