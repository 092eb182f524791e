// What a cross-promotion impression or click tells the attribution SDK: the promoted app, the campaign
// and the click parameters, read from a campaign link of the SDK's click domain (a setting). Needs the
// kit's SDK settings.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVAttribution {

struct CrossPromoAttributionInfo {
    std::string AppId;
    std::string Campaign;
    std::map<std::string, std::string> Params;

    // None for a link that is not an http(s) link on the attribution click domain, or names no app.
    [[nodiscard]] static std::shared_ptr<CrossPromoAttributionInfo>
    GetInfoFromCampaignUrl(std::string_view campaignUrl, std::string_view campaignId);

    void SetHasProviderFill(bool fill);
    void SetAdUniqueId(const std::string& id);
    void SetAdImpressionCount(int count);
    void SetCampaignCost(std::optional<float> cost);
    void SetParameter(const std::string& name, const std::string& value) { Params[name] = value; }
    // "md5_android_id" = the device's unique identifier, unless it has none.
    void SetVendorId();

    // Debug text.
    [[nodiscard]] std::string ToString() const;
};

} // namespace ZVAttribution
