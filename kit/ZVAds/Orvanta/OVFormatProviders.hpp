// The mediation adapter's per-format parts: each listens to the SDK's events of its format, keeps the
// pending impression, retries failed loads with a capped back-off (2^min(6, attempts) s; one load chain
// at a time) and turns SDK callbacks into provider and ad events. Callbacks that belong to no ad on
// screen (late, duplicated, after the attempt ended) are ignored. Needs the SDK simulator.
#pragma once

#include "engine/routines/Routine.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "kit/ZVAds/Orvanta/OVImpressionDataWrapper.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZVAds::Orvanta {

class AdsProviderIS;

// Subscriptions to the SDK and routines on the kit's runner, ended with the owner.
class OVFormatProviderBase {
public:
    OVFormatProviderBase() = default;
    virtual ~OVFormatProviderBase();
    OVFormatProviderBase(const OVFormatProviderBase&) = delete;
    OVFormatProviderBase& operator=(const OVFormatProviderBase&) = delete;

    [[nodiscard]] OVImpressionDataWrapper* PendingImpressionData() const noexcept { return m_pending.get(); }
    [[nodiscard]] int RetryAttempt() const noexcept { return m_retryAttempt; }

protected:
    template <class... Args, class Handler> void Listen(eng::Event<Args...>& event, Handler handler) {
        const eng::EventToken token = event.Subscribe(std::function<void(Args...)>(std::move(handler)));
        m_unsubscribers.push_back([&event, token] { event.Unsubscribe(token); });
    }
    // Waits `seconds` of real time, then runs the action; a running wait of this kind is replaced.
    void WaitAndDo(eng::RoutineHandle& handle, double seconds, std::function<void()> action);
    static void Stop(eng::RoutineHandle& handle);
    // The back-off wait, then `load`.
    void RetryLoad(std::function<void()> load);
    void SendCustomImpressionData(const char* type, bool sendInstantly) const;

    std::unique_ptr<OVImpressionDataWrapper> m_pending;
    int m_retryAttempt = 0;
    std::string m_currentAdLocation;
    eng::RoutineHandle m_retryRoutine;

private:
    std::vector<std::function<void()>> m_unsubscribers;
};

class OVInterstitialsProvider final : public OVFormatProviderBase {
public:
    explicit OVInterstitialsProvider(AdsProviderIS& owner);

    void LoadAd();
    void ShowAd(const std::string& placement);
    [[nodiscard]] bool IsAdReady() const noexcept { return m_isAdReady; }
    void AdAttemptCompleted();
    void ClearCurrentAd() { AdAttemptCompleted(); }
    void OnApplicationPause(bool paused);

private:
    void OnImpression(const eng::sdk::MediationImpression* impression);

    AdsProviderIS& m_adsProvider;
    bool m_isAdReady = false;
    bool m_loadInFlight = false;
    bool m_showing = false;
    bool m_paid = false;
};

class OVRewardVideosProvider final : public OVFormatProviderBase {
public:
    static constexpr double AD_REWARD_MAX_WAIT_TIME = 0.5;

    explicit OVRewardVideosProvider(AdsProviderIS& owner);
    ~OVRewardVideosProvider() override { Stop(m_skipWait); }

    void LoadAd();
    void ShowAd(const std::string& placement);
    [[nodiscard]] bool IsAdReady() const;
    void AdAttemptCompleted();
    void GiveReward();
    void ClearAdFlags();
    void OnApplicationPause(bool paused);

private:
    void OnRewarded();
    void OnClosed();
    void OnImpression(const eng::sdk::MediationImpression* impression);

    AdsProviderIS& m_adsProvider;
    bool m_isAdRewarded = false;
    bool m_isAdClosed = false;
    bool m_loadInFlight = false;
    bool m_showing = false;
    bool m_paid = false;
    eng::RoutineHandle m_skipWait;
};

class OVBannersProvider final : public OVFormatProviderBase {
public:
    explicit OVBannersProvider(AdsProviderIS& owner);

    void LoadAd();
    void ShowAds();
    void StopAds();
    void SetBannersVisible(bool visible);
    // "bottom" or "top".
    void SetBannerPosition(const std::string& position) { m_bannerPosition = position; }
    void SetBackgroundColor() {}
    [[nodiscard]] bool AdsEnabled() const noexcept { return m_adsEnabled; }

private:
    void OnImpression(const eng::sdk::MediationImpression* impression);

    AdsProviderIS& m_adsProvider;
    bool m_adsEnabled = false;
    bool m_firstTimeBannerLoaded = false;
    std::string m_bannerPosition = "bottom";
};

} // namespace ZVAds::Orvanta
