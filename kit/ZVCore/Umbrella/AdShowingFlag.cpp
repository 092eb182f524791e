#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"

#include "engine/events/StaticRegistry.hpp"

namespace ZVCore {

std::atomic<bool> AdShowingFlag::s_showing{false};

namespace {
// Registered at load time: the flag is plain static state, cleared with the other statics.
const eng::ResetHookId RESET_HOOK =
    eng::StaticRegistry::Register("ZVCore::AdShowingFlag", [] { AdShowingFlag::SetShowing(false); });
} // namespace

bool AdShowingFlag::IsShowing() noexcept {
    return s_showing.load(std::memory_order_relaxed);
}

void AdShowingFlag::SetShowing(bool showing) noexcept {
    s_showing.store(showing, std::memory_order_relaxed);
}

} // namespace ZVCore
