// The providers of one ad format in waterfall order: the winner of each request is the ready provider
// whose waiting impression promises the most revenue, and it hears about its best competitor. The
// checker turns the settings' provider names into the program's provider objects. Needs the provider
// base.
#pragma once

#include "kit/ZVAds/AdsProviderBase.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVAds {

using AdsProviderPtr = std::shared_ptr<AdsProviderBase>;
using AdsProviderList = std::vector<AdsProviderPtr>;

class AdsProviderWaterfallBase {
public:
    static constexpr std::int64_t JSON_MAX_CHARACTER_COUNT = 4000;

    explicit AdsProviderWaterfallBase(AdFormat format) : m_format(format) {}
    virtual ~AdsProviderWaterfallBase() = default;

    // Skips a missing provider and one whose name is already there.
    void AddProviderToTheWaterfall(const AdsProviderPtr& provider);
    [[nodiscard]] bool IsProviderInTheWaterfall(std::string_view providerName) const;
    [[nodiscard]] const AdsProviderList& GetListOfProviders() const noexcept { return m_listOfProviders; }
    // Recomputed on every call, with the winner's competitor data.
    [[nodiscard]] AdsProviderPtr GetWinningProviderToUse();
    [[nodiscard]] AdsProviderPtr GetCurrentProviderInUse() { return GetWinningProviderToUse(); }
    [[nodiscard]] static CoreCompetitorImpressionData
    GetCompetitorData(std::optional<double> competitorBestBid, std::string competitorName,
                      std::optional<std::string> allCompetitorsAuctionResultJson);
    [[nodiscard]] static std::int64_t GetMediatorJsonMaxCount();
    // Every provider's impression JSON nested under its mediator name; none when no provider has any.
    [[nodiscard]] std::optional<std::string> GetAllCompetitorsJson() const;

    [[nodiscard]] std::optional<CoreMediatorImpressionData>
    GetCoreImpressionData(const AdsProviderBase* provider) const;
    void SetCompetitorData(const CoreCompetitorImpressionData& data, AdsProviderBase& selectedProvider) const;
    [[nodiscard]] std::string_view GetWaterfallTypeNameForDebugLogs() const noexcept;
    [[nodiscard]] AdFormat Format() const noexcept { return m_format; }

private:
    [[nodiscard]] std::optional<double> ReadyRevenue(const AdsProviderBase* provider) const;
    [[nodiscard]] AdsProviderPtr RunnerUp(const AdsProviderBase* winner) const;
    void SetCompetitorsBidAndData(AdsProviderBase& selected, const AdsProviderBase* runnerUp) const;

    AdFormat m_format;
    AdsProviderList m_listOfProviders;
};

class AdsProviderInterstitialWaterfall final : public AdsProviderWaterfallBase {
public:
    AdsProviderInterstitialWaterfall() : AdsProviderWaterfallBase(AdFormat::INTERSTITIAL) {}
};
class AdsProviderRewardedWaterfall final : public AdsProviderWaterfallBase {
public:
    AdsProviderRewardedWaterfall() : AdsProviderWaterfallBase(AdFormat::REWARD) {}
};
class AdsProviderBannersWaterfall final : public AdsProviderWaterfallBase {
public:
    AdsProviderBannersWaterfall() : AdsProviderWaterfallBase(AdFormat::BANNER) {}
};
class AdsProviderNativeWaterfall final : public AdsProviderWaterfallBase {
public:
    AdsProviderNativeWaterfall() : AdsProviderWaterfallBase(AdFormat::NATIVE) {}
};

// Turns JSON texts held as string values back into nested JSON: every string member that is itself a
// JSON object or array is replaced by it, escapes and all decoded properly. Text that is not JSON is
// returned unchanged.
[[nodiscard]] std::string BeautifyJsonSubstring(const std::string& str);

class AdsProviderChecker {
public:
    using ProviderAvailableCallback = std::function<void(const AdsProviderList&)>;

    // Matches every name (exact) against the program's providers, in order; unknown names are skipped
    // with a log line. The callback runs before this returns.
    void GetAvailableProvider(std::vector<std::string> providers, ProviderAvailableCallback callback);

private:
    void InitialiseProviders();

    ProviderAvailableCallback m_providerAvailableCallback;
    std::vector<std::string> m_providers;
    std::optional<AdsProviderList> m_availableProvidersInProject;
    AdsProviderList m_providersToUse;
};

} // namespace ZVAds
