// The rewarded-ad flow behind Zorvel::ShowRewardAd, over a given ads area (the wrapper passes the
// facade's; a test passes a scripted one). Needs the facade's ads, core and localisation areas.
#pragma once

#include "kit/ZVCore/Umbrella/AdsAccess.hpp"

#include <functional>
#include <string_view>

namespace ZVCore::ZorvelDetail {

// See Zorvel::ShowRewardAd. The result callback handed to the ads area acts on its first call only.
void ShowRewardAd(Umbrella::AdsAccess* ads, std::string_view location, std::function<void()> success,
                  std::function<void()> fail);

} // namespace ZVCore::ZorvelDetail
