/*
 * Gives the static cross-promotion events their single definition, each tied to the static hub
 * under a label equal to its qualified name. Nothing is raised or subscribed here. Interstitial
 * and reward ads have separate events, and only the two ShowFailed ones carry a string.
 */
#include "kit/ZVAds/XPromoAdSource.hpp"

namespace ZVAds {

eng::Event<> XPromoAdEvents::InterstitialStarted{eng::STATIC_HUB, "XPromoAdEvents.InterstitialStarted"};
eng::Event<> XPromoAdEvents::InterstitialFinished{eng::STATIC_HUB, "XPromoAdEvents.InterstitialFinished"};
eng::Event<const std::string&> XPromoAdEvents::InterstitialShowFailed{
    eng::STATIC_HUB, "XPromoAdEvents.InterstitialShowFailed"};
eng::Event<> XPromoAdEvents::InterstitialClicked{eng::STATIC_HUB, "XPromoAdEvents.InterstitialClicked"};
eng::Event<> XPromoAdEvents::RewardStarted{eng::STATIC_HUB, "XPromoAdEvents.RewardStarted"};
eng::Event<const std::string&> XPromoAdEvents::RewardShowFailed{eng::STATIC_HUB,
                                                                "XPromoAdEvents.RewardShowFailed"};
eng::Event<> XPromoAdEvents::RewardRewarded{eng::STATIC_HUB, "XPromoAdEvents.RewardRewarded"};
eng::Event<> XPromoAdEvents::RewardSkipped{eng::STATIC_HUB, "XPromoAdEvents.RewardSkipped"};
eng::Event<> XPromoAdEvents::RewardClicked{eng::STATIC_HUB, "XPromoAdEvents.RewardClicked"};

} // namespace ZVAds
