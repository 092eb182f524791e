// Posting the analytics events of upgrades and reward buttons ("progression", "player_interaction").
// Needs the facade's analytics area and the analytics event classes.
#pragma once

#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerInteractionSchema.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVGameplay {

// Takes over the schema. When the facade has no analytics area the event is dropped silently, so
// callers need no check of their own.
inline void PostGameplayEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

// The constructor takes the item name and the value is set separately; that has to happen before
// the schema is moved into PostGameplayEvent.
inline void PostProgression(const std::string& itemName, std::int32_t value) {
    auto schema = std::make_shared<ZVAnalytics::Analytics::ProgressionSchema>(itemName);
    schema->SetValue(value);
    PostGameplayEvent(std::move(schema));
}

// Context, action and value all go in at construction, so there is nothing left to fill in before
// posting.
inline void PostInteraction(const std::string& context,
                            ZVAnalytics::Analytics::PlayerInteractionSchema::InteractionAction action,
                            std::int32_t value) {
    PostGameplayEvent(
        std::make_shared<ZVAnalytics::Analytics::PlayerInteractionSchema>(context, action, value));
}

} // namespace ZVGameplay
