// The ad templates the boot scene hands the ads area: each builds with its component, and the ad-break
// popup's buttons reach the popup.
#include "content/templates/KitTemplates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "kit/ZVAds/UI/AdBreakPopup.hpp"
#include "kit/ZVAds/UI/BannerBackgroundScaler.hpp"
#include "kit/ZVAds/UI/ClearInterstitialPopUp.hpp"
#include "kit/ZVAds/UI/RewardAdBlocker.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

// Builds the templates by path, as their users would, and looks only at what the built objects
// hold; no ad is requested.
TEST(AdTemplates, EachAdTemplateBuildsWithItsComponent) {
    const eng::test::CleanStatics clean;
    eng::Engine engine;
    // Comes before the first build, because the templates are looked up by the paths registered
    // here.
    content::RegisterKitTemplates();
    // Hands back a plain pointer, which each caller checks for null before using it.
    const auto build = [](const char* path) { return eng::Template::FromPath(path).Instantiate(); };
    eng::Object* clear = build(content::CLEAR_INTERSTITIAL_TEMPLATE);
    ASSERT_NE(clear, nullptr);
    EXPECT_NE(clear->GetComponent<ZVAds::UI::ClearInterstitialPopUp>(), nullptr);
    // The button may sit on a child, so the search covers the tree below the root, unlike the
    // component check above.
    EXPECT_NE(clear->GetComponentInChildren<eng::UIButton>(), nullptr);
    eng::Object* blocker = build(content::REWARD_AD_BLOCKER_TEMPLATE);
    ASSERT_NE(blocker, nullptr);
    EXPECT_NE(blocker->GetComponent<ZVAds::UI::RewardAdBlocker>(), nullptr);
    eng::Object* banner = build(content::BANNER_BACKGROUND_TEMPLATE);
    ASSERT_NE(banner, nullptr);
    EXPECT_NE(banner->GetComponent<ZVAds::UI::BannerBackgroundScaler>(), nullptr);
    eng::Object* adBreak = build(content::AD_BREAK_POPUP_TEMPLATE);
    ASSERT_NE(adBreak, nullptr);
    auto* popup = adBreak->GetComponent<ZVAds::UI::AdBreakPopup>();
    ASSERT_NE(popup, nullptr);
    // The popup reaches its parts through these references, so they must be set by the template
    // itself. The collect button is used again below, hence a check that ends the test.
    ASSERT_NE(popup->m_collectButton.Get(), nullptr);
    ASSERT_NE(popup->m_rewardButton.Get(), nullptr);
    ASSERT_NE(popup->m_noThanksButton.Get(), nullptr);
    EXPECT_NE(popup->m_interstitialRewardText.Get(), nullptr);
    // Hidden until the popup's settings ask for them.
    EXPECT_FALSE(popup->m_collectButton.Get()->ActiveSelf());
}

} // namespace
