/*
 * Turns one flipped switch into a shared PlayerInteractionSchema object and hands it to the
 * analytics area, which is looked up afresh on every call.
 */
#include "kit/ZVAudio/detail/ToggleInteraction.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerInteractionSchema.hpp"

#include <memory>
#include <string>

namespace ZVAudio::detail {

void SendToggledInteraction(std::string_view context, bool value) {
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    using ZVAnalytics::Analytics::PlayerInteractionSchema;
    // The context is copied into a string here, so the caller's view need not outlive the call.
    analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
        std::string(context), PlayerInteractionSchema::InteractionAction::TOGGLED, value ? 1 : 0));
}

} // namespace ZVAudio::detail
