/*
 * Ties the keys of the player answer to the fields of the record. Unlike the consent element's
 * keys, none is given the upload argument. An absent text key leaves a null, while an absent flag
 * or time reads as false or 0 and can't be told from a real one.
 */
#include "kit/ZVServer/Requests/Player.hpp"

namespace ZVServer::Requests {

// These keys also name the fields in the table that UpdatePlayerAcquisitionDataOptions uploads, so
// a renamed key changes both directions.
void Player::Acquisition::AddMappings() {
    AddMapping("status", &Acquisition::status);
    AddMapping("source", &Acquisition::source);
    AddMapping("source_hash", &Acquisition::sourceHash);
    AddMapping("campaign", &Acquisition::campaign);
    AddMapping("campaign_hash", &Acquisition::campaignHash);
}

void Player::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("country", &Player::country);
    AddMapping("push_notification_token", &Player::pushNotificationToken);
    AddMapping("status", &Player::status);
    AddMapping("last_active", &Player::lastActive);
    AddMapping("player_type", &Player::playerType);
    AddMapping("acquisition", &Player::acquisition);
    AddMapping("record_analytics", &Player::recordAnalytics);
    AddMapping("advertising_id", &Player::advertisingID);
    AddMapping("vendor_id", &Player::vendorID);
    AddMapping("pristine_player", &Player::pristinePlayer);
    AddMapping("circlet_business_token", &Player::circletBusinessToken);
    AddMapping("adjust_id", &Player::adjustID);
    AddMapping("is_reinstall", &Player::reinstall);
}

} // namespace ZVServer::Requests
