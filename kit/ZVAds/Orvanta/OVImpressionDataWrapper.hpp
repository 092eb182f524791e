// The mediation SDK's pending impression of one format: the SDK's ad-info record, a fresh unique id per
// loaded impression, load timing and competitor data. Its JSON is written by the kit's JSON writer, so
// odd texts (quotes, backslashes) stay valid JSON. Needs the SDK simulator's records.
#pragma once

#include "engine/sdk/MediationSdk.hpp"
#include "kit/ZVAds/ImpressionDataWrapperBase.hpp"

#include <optional>
#include <string>

namespace ZVAds::Orvanta {

class OVImpressionDataWrapper final : public ImpressionDataWrapperBase<eng::sdk::MediationAdInfo> {
public:
    using AdInfo = eng::sdk::MediationAdInfo;

    void AdLoaded(const AdInfo& impressionData) override;
    void AdPaid(const AdInfo& impressionData) override;
    // From an impression event: false (logged, nothing changed) when its JSON is not an ad-info object.
    bool AdLoaded(const eng::sdk::MediationImpression& impression);
    bool AdPaid(const eng::sdk::MediationImpression& impression);
    [[nodiscard]] std::optional<double> GetRevenue() const override;
    [[nodiscard]] CoreCompetitorImpressionData GetCompetitorImpressionData() override;
    [[nodiscard]] std::string GetJsonRepresentation() const override;

    // A random GUID in its 36-character lower-case text form.
    [[nodiscard]] static std::string NewGuid();
    [[nodiscard]] static std::optional<AdInfo> Parse(const eng::sdk::MediationImpression& impression);
};

} // namespace ZVAds::Orvanta
