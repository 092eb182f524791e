// What the SDK glue hears of the ads, cross-promotion and level progress, which live in areas above the
// glue: the start-up component forwards those areas' events here. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <optional>
#include <string>

namespace ZVCore {

// One paid ad impression.
struct RevenueImpression {
    // "interstitial", "reward", "banner", "native" or "" when unknown.
    std::string format;
    // The standard ad format text ("INTER", "REWARDED", ...).
    std::string adFormatStandard;
    std::optional<double> revenue;
    std::string mediatorName;
    std::string adNetworkName;
    std::string adUnitIdentifier;
};

class SdkFeeds {
public:
    SdkFeeds() = delete;

    static inline eng::Event<> InterstitialStarted{eng::STATIC_HUB, "SdkFeeds.InterstitialStarted"};
    static inline eng::Event<> InterstitialShown{eng::STATIC_HUB, "SdkFeeds.InterstitialShown"};
    static inline eng::Event<> InterstitialClicked{eng::STATIC_HUB, "SdkFeeds.InterstitialClicked"};
    // The ad unit.
    static inline eng::Event<const std::string&> InterstitialFinished{eng::STATIC_HUB,
                                                                      "SdkFeeds.InterstitialFinished"};
    static inline eng::Event<> RewardedStarted{eng::STATIC_HUB, "SdkFeeds.RewardedStarted"};
    static inline eng::Event<> RewardedClicked{eng::STATIC_HUB, "SdkFeeds.RewardedClicked"};
    static inline eng::Event<> RewardedRewarded{eng::STATIC_HUB, "SdkFeeds.RewardedRewarded"};
    static inline eng::Event<> XPromoInterstitialStarted{eng::STATIC_HUB,
                                                         "SdkFeeds.XPromoInterstitialStarted"};
    static inline eng::Event<> XPromoInterstitialFinished{eng::STATIC_HUB,
                                                          "SdkFeeds.XPromoInterstitialFinished"};
    static inline eng::Event<> XPromoRewardStarted{eng::STATIC_HUB, "SdkFeeds.XPromoRewardStarted"};
    static inline eng::Event<> XPromoRewardRewarded{eng::STATIC_HUB, "SdkFeeds.XPromoRewardRewarded"};
    static inline eng::Event<> LevelCompleted{eng::STATIC_HUB, "SdkFeeds.LevelCompleted"};
    static inline eng::Event<const RevenueImpression&> RevenuePaid{eng::STATIC_HUB, "SdkFeeds.RevenuePaid"};
    // The backend's player arrived; its backend id.
    static inline eng::Event<const std::string&> GotPlayer{eng::STATIC_HUB, "SdkFeeds.GotPlayer"};
    static inline eng::Event<> GameSettingsUpdated{eng::STATIC_HUB, "SdkFeeds.GameSettingsUpdated"};
};

} // namespace ZVCore
