// The ads area's shared records: the ad type of the full-screen events, the impression formats, and the
// impression records that travel between providers, waterfalls, the ad systems and the revenue
// listeners. Standard library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ZVAds {

enum class AdType : std::int32_t { UNKNOWN = 0, INTERSTITIAL = 1, REWARD = 2, BANNER = 3 };

enum class AdFormat : std::int32_t { INTERSTITIAL = 0, REWARD = 1, BANNER = 2, MREC = 3, NATIVE = 4 };

// What a provider knows of a loaded or paid impression.
struct CoreMediatorImpressionData {
    std::string AdUnitIdentifier{};
    std::optional<AdFormat> Format{};
    std::string AdFormatStandard{};
    std::string AdFormatFromProvider{};
    std::optional<double> Revenue{};
    std::string JsonRepresentation{};
    std::string MediatorName{};
    std::string AdNetworkName{};
};

// The runner-up's bid and every provider's impression JSON, handed to the chosen provider.
struct CoreCompetitorImpressionData {
    std::optional<double> CompetitorBestBid{};
    std::string CompetitorName{};
    // None when no provider had impression JSON.
    std::optional<std::string> AllCompetitorsAuctionResultJson{};
};

// Passed with the started events of an interstitial or rewarded video.
struct CoreAdImpressionData {
    CoreAdImpressionData() = default;
    CoreAdImpressionData(std::string unitIdentifier, std::string unitType, std::string adLocation,
                         std::optional<float> adCost)
        : location(std::move(adLocation)), adUnitIdentifier(std::move(unitIdentifier)), cost(adCost),
          m_adUnitType(std::move(unitType)) {}

    std::string location{};
    std::string adUnitIdentifier{};
    std::optional<float> cost{};

    [[nodiscard]] const std::string& adUnitType() const noexcept { return m_adUnitType; }
    void SetAdUnitType(std::string unitType) { m_adUnitType = std::move(unitType); }

private:
    std::string m_adUnitType{};
};

} // namespace ZVAds

namespace ZVAds {

enum class BannerPosition : std::int32_t { TOP = 1, BOTTOM = 2 };
enum class BannerSize : std::int32_t { REGULAR = 1, LARGE = 2, RECTANGULAR = 3, SMART = 4 };

} // namespace ZVAds
