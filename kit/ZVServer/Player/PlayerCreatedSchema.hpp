// The analytics event "player_created", sent once when the backend has created the player: the device's
// platform, model, OS, screen and memory, the reinstall flag and the player's country. Needs the analytics
// event base in the core and eng_device (the device profile).
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ZVAnalytics::Analytics {

class PlayerCreatedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_created";
    // Screen diagonals above this many inches count as tablets.
    static constexpr float TABLET_DIAGONAL_INCHES = 6.75f;

    // The segment ids are accepted and not sent.
    PlayerCreatedSchema(const std::optional<std::string>& countryCode,
                        const std::optional<std::vector<std::string>>& segmentIDs, bool reinstall);
};

// The analytics event "hashed_ad_id": the hashed advertising id as the game's advertiser id.
class AdvertisingIDSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "hashed_ad_id";

    explicit AdvertisingIDSchema(const std::string& hashedAdvertisingID);
};

} // namespace ZVAnalytics::Analytics
