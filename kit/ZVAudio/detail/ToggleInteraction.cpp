#include "kit/ZVAudio/detail/ToggleInteraction.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"

#include <memory>
#include <string>

namespace ZVAudio::detail {

void SendToggledInteraction(std::string_view context, bool value) {
    ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics();
    if (!analytics) return;
    auto schema =
        std::make_shared<ZVAnalytics::Analytics::ClosedSchema>(std::string(PLAYER_INTERACTION_EVENT));
    schema->SetParameter("app_action_context", ZVCore::Value(context));
    schema->SetParameter("app_action_type", ZVCore::Value(ACTION_TOGGLED));
    schema->SetParameter("app_action_value", ZVCore::Value(value ? 1 : 0));
    analytics->AddEvent(std::move(schema));
}

} // namespace ZVAudio::detail
