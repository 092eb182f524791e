// Rewarded videos: a request at a named location becomes attempts on cross-promotion, the winning
// provider and cross-promotion as a no-fill filler, with the rewarded-ad blocker retrying the provider
// while it waits. The one caller hears exactly one result: Finished on the reward, Skipped, Failed or
// FailedNoInternet; at once when nothing can end the request. Needs the blocker and the facade.
#pragma once

#include "engine/scenes/Template.hpp"
#include "kit/ZVAds/AdSystemBase.hpp"
#include "kit/ZVAds/UI/RewardAdBlocker.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"

#include <functional>
#include <string>

namespace ZVAds {

class AdSystemRewardVideos final : public AdSystemBase, public UI::RewardAdBlocker::IDelegate {
public:
    using VideoResult = ZVCore::AdVideoResult;
    using Callback = std::function<void(VideoResult)>;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetRewardAdBlocker() = 0;
    };

    // A small record of a reward placement; the request flow does not use it.
    struct AdPlacement {
        std::string PlacementName;
        std::string RewardName;
        int RewardAmount = 0;
        [[nodiscard]] std::string ToString() const {
            return PlacementName + " : " + RewardName + " : " + std::to_string(RewardAmount);
        }
    };

    static constexpr const char* AD_UNIT_TYPE_REWARD = "reward";
    static constexpr int ERROR_CODE_NO_INTERNET = 520;

    AdSystemRewardVideos() : AdSystemBase("Reward Videos") {}
    ~AdSystemRewardVideos() override;

    void Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager, IDelegate* del);
    void ShowRewardAd(const std::string& location, Callback onFinish);
    void RetryRewardVideo() override;
    void KillRewardAdBlocker() override;
    void AdClickedEvent(bool isXPromoAd);

    void InitialiseProviders(const AdsProviderList& adsProvider) override;
    [[nodiscard]] const std::optional<std::vector<std::string>>& GetWaterfallFromAdsPlacementProvider(
        const ZVGameSettings::GameSettings::AdPlacementProviderWaterfall& placement) const override {
        return placement.reward;
    }
    void DealProviderAd() override;
    [[nodiscard]] std::shared_ptr<AdSchema> GetNewAdSchema(bool isXPromoAd) override;
    void SetAdUniqueIDToSchema(bool isXPromoAd, AdSchema& adSchema) override;

    [[nodiscard]] bool HasPendingRequest() const noexcept { return m_requestOpen; }
    [[nodiscard]] UI::RewardAdBlocker* Blocker() const noexcept { return m_rewardAdBlocker.Get(); }

private:
    enum class Source { None, XPromo, Provider };

    void ShowRewardAdBlocker();
    void RemoveBlocker();
    void UpdateBlocker(bool failedAttempt);
    [[nodiscard]] bool TryShowXPromoAd(bool noFill, std::string& cause);
    [[nodiscard]] bool TryShowProviderAd(std::string& cause);
    void CallRewardCallback(VideoResult result);
    void HandleStarted(Source source);
    void HandleSkipped(Source source);
    void HandleRewarded(Source source);
    void HandleShowFailed(Source source, int code);
    [[nodiscard]] bool IsCurrent(Source source) const { return m_requestOpen && m_source == source; }

    Callback m_adCallback;
    IDelegate* m_delegate = nullptr;
    eng::Handle<UI::RewardAdBlocker> m_rewardAdBlocker;
    bool m_requestOpen = false;
    Source m_source = Source::None;
    bool m_startAnnounced = false;
    bool m_endAnnounced = false;
};

} // namespace ZVAds
