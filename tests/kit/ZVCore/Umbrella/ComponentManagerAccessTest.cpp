/*
 * Checks how the ads and haptics areas of Umbrella answer while their manager component is alive,
 * when no manager was given, and after the manager's object has been destroyed. A test creates an
 * object, adds the manager component, hands its address to the matching Initialise call and then
 * reads results through the Umbrella accessors. The scripted provider and manager let a test
 * choose the waterfall data that the ads area gathers. The fixture resets the statics before and
 * after each test, so registrations do not carry over.
 */
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVAds/AdsManager.hpp"
#include "kit/ZVAds/AdsProviderBase.hpp"
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// Reports the name and status given at construction. The other overrides do nothing or return no
// value, so these two inputs are all a test has to control.
class ScriptedProvider final : public ZVAds::AdsProviderBase {
public:
    ScriptedProvider(std::string name, std::optional<Value> status)
        : m_name(std::move(name)), m_status(std::move(status)) {}
    std::optional<Value> GetWaterfallStatusData() const override { return m_status; }
    std::string GetProviderName() const override { return m_name; }
    void SetBannersVisible(bool) override {}
    void ClearInterstitial() override {}
    std::optional<ZVAds::CoreMediatorImpressionData> GetCoreInterstitialImpressionData() const override {
        return {};
    }
    std::optional<ZVAds::CoreMediatorImpressionData> GetCoreRewardImpressionData() const override {
        return {};
    }
    std::optional<ZVAds::CoreMediatorImpressionData> GetCoreBannerImpressionData() const override {
        return {};
    }
    std::optional<ZVAds::CoreMediatorImpressionData> GetCoreNativeImpressionData() const override {
        return {};
    }
    void SetCompetitorDataInterstitial(const ZVAds::CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataRewarded(const ZVAds::CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataBanner(const ZVAds::CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataNative(const ZVAds::CoreCompetitorImpressionData&) override {}

private:
    std::string m_name;
    // No value means the provider has nothing to report, which differs from reporting a status.
    std::optional<Value> m_status;
};

class ScriptedAdsManager final : public ZVAds::AdsManager {
public:
    void AddProvider(std::string name, std::optional<Value> status) {
        // Appends to the list inherited from AdsManager, so providers can still join after the
        // manager has been registered.
        m_providersToUse.push_back(std::make_shared<ScriptedProvider>(std::move(name), std::move(status)));
    }
};

class ComponentManagerAccessTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }

    eng::Engine engine;
};

TEST_F(ComponentManagerAccessTest, WaterfallStatusIsNoneWhenNoProviderReportsAndEmptyWithoutTheManager) {
    eng::Object& object = eng::Object::Create(ZVAds::AdsManager::OBJECT_NAME);
    auto& ads = object.AddComponent<ScriptedAdsManager>();
    Umbrella::InitialiseAdsUmbrella(&ads);

    // With a manager present, no value means that no provider reported. Adding the quiet provider
    // must not turn this into an empty table.
    EXPECT_EQ(Umbrella::Ads()->GetProvidersWaterfallStatus(), std::nullopt);
    ads.AddProvider("quiet", std::nullopt);
    EXPECT_EQ(Umbrella::Ads()->GetProvidersWaterfallStatus(), std::nullopt);

    ads.AddProvider("mediation", Value(Hashtable{{"state", "loaded"}}));
    const std::optional<Hashtable> statuses = Umbrella::Ads()->GetProvidersWaterfallStatus();
    ASSERT_TRUE(statuses.has_value());
    // The table maps each reporting provider's name to its status. The quiet provider gets no key,
    // so mediation stands alone.
    EXPECT_EQ(*statuses, (Hashtable{{"mediation", Hashtable{{"state", "loaded"}}}}));

    // A second registration keeps the first manager, so the statics must be reset before the null
    // manager can take effect. The answer is then an empty table, not a missing value.
    eng::ResetAllStatics();
    Umbrella::InitialiseAdsUmbrella(nullptr);
    EXPECT_EQ(Umbrella::Ads()->GetProvidersWaterfallStatus(), Hashtable());
}

TEST_F(ComponentManagerAccessTest, ADestroyedManagerObjectGivesTheDefaults) {
    eng::Object& adsObject = eng::Object::Create(ZVAds::AdsManager::OBJECT_NAME);
    auto& ads = adsObject.AddComponent<ScriptedAdsManager>();
    ads.AddProvider("mediation", Value("loaded"));
    eng::Object& hapticsObject = eng::Object::Create(ZVHaptics::Haptics::HapticsManager::OBJECT_NAME);
    auto& haptics = hapticsObject.AddComponent<ZVHaptics::Haptics::HapticsManager>();
    Umbrella::InitialiseAdsUmbrella(&ads);
    Umbrella::InitialiseHapticsUmbrella(&haptics);

    std::vector<AdVideoResult> results;
    Umbrella::Ads()->ShowRewardAd("reward", [&](AdVideoResult result) { results.push_back(result); });
    // The live manager calls back before ShowRewardAd returns. This single entry is the baseline
    // for the size check after the destruction.
    EXPECT_EQ(results, std::vector<AdVideoResult>{AdVideoResult::Failed});
    EXPECT_TRUE(Umbrella::Haptics()->GetEnabled());

    eng::Destroy(&adsObject);
    eng::Destroy(&hapticsObject);
    // The objects read as gone at once, before the frame carries the destruction out.
    for (int frame = 0; frame < 2; ++frame) {
        // With the manager gone the callback is not run at all, not even with Failed, so the size
        // stays at 1.
        Umbrella::Ads()->ShowRewardAd("reward", [&](AdVideoResult result) { results.push_back(result); });
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(Umbrella::Ads()->GetProvidersWaterfallStatus(), Hashtable());
        EXPECT_FALSE(Umbrella::Ads()->CanShowInterstitialAd("before_results"));
        EXPECT_FALSE(Umbrella::Haptics()->GetEnabled());
        // The write is dropped without a manager, so the next read still gives false.
        Umbrella::Haptics()->SetEnabled(true);
        EXPECT_FALSE(Umbrella::Haptics()->GetEnabled());
        // The first pass checks before a frame has run since Destroy and the second after one
        // frame; both must give the same defaults.
        engine.RunFrame(0.02);
    }
}

} // namespace
} // namespace ZVCore
