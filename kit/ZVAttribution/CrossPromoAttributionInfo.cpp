/*
 * Turns a campaign link into the app id, campaign and parameter map that the cross-promotion
 * manager hands to the SDK. GetInfoFromCampaignUrl builds the object; the setters then add to the
 * same map or overwrite entries in it, so they belong before the click or impression is sent.
 */
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"

#include <cstdio>
#include <regex>

namespace ZVAttribution {

namespace {

// Makes the domain match literally: without the backslash, a dot in it would match any character.
std::string RegexEscaped(std::string_view text) {
    static const std::string SPECIAL = R"(\^$.|?*+()[]{}/-)";
    std::string escaped;
    for (const char c : text) {
        if (SPECIAL.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Invariant text with 8 decimals.
std::string EightDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.8f", value);
    return text;
}

} // namespace

std::shared_ptr<CrossPromoAttributionInfo>
CrossPromoAttributionInfo::GetInfoFromCampaignUrl(std::string_view campaignUrl, std::string_view campaignId) {
    const std::string domain = ZVCore::SdkSettings::Get(ZVCore::SdkSettings::ATTRIBUTION_CLICK_DOMAIN);
    const std::string url(campaignUrl);
    std::smatch match;
    // The link's own host must be the click domain: a foreign link that only mentions it is refused.
    const std::regex appPattern("^https?://" + RegexEscaped(domain) + R"(\/([^\?]*))", std::regex::icase);
    // An empty domain or an empty app id is refused as well. A path of "/app1?c=2&d=3" gives the
    // app id "app1".
    if (domain.empty() || !std::regex_search(url, match, appPattern) || match[1].str().empty()) {
        eng::Log(eng::LogLevel::Warning, "Attribution", "campaign link is not an attribution link; ignored");
        return nullptr;
    }
    auto info = std::make_shared<CrossPromoAttributionInfo>();
    info->AppId = match[1].str();
    info->Campaign = std::string(campaignId);
    static const std::regex parameterPattern(R"((?:\?|&)([^=]*)=([^&|\s]*))");
    // The same path gives c as 2 and d as 3. A repeated name keeps its last value, and percent
    // escapes stay as they are.
    for (auto it = std::sregex_iterator(url.begin(), url.end(), parameterPattern);
         it != std::sregex_iterator(); ++it)
        info->Params[(*it)[1].str()] = (*it)[2].str();
    // Comes after the link's parameters, so the device's own id replaces one carried by the link.
    info->SetVendorId();
    return info;
}

void CrossPromoAttributionInfo::SetHasProviderFill(bool fill) {
    Params["af_adset_id"] = fill ? "paid" : "no_fill";
    Params["af_adset"] = fill ? "paid" : "no_fill";
}

void CrossPromoAttributionInfo::SetAdUniqueId(const std::string& id) {
    // An empty id leaves an earlier value in place.
    if (!id.empty()) Params["af_sub2"] = id;
}

void CrossPromoAttributionInfo::SetAdImpressionCount(int count) {
    Params["af_sub3"] = std::to_string(count);
}

void CrossPromoAttributionInfo::SetCampaignCost(std::optional<float> cost) {
    // An unknown cost is sent as "0.00000000", and 1.5 as "1.50000000".
    Params["af_cost_value"] = EightDecimals(cost.value_or(0.0f));
    Params["af_cost_model"] = "CPI";
}

void CrossPromoAttributionInfo::SetVendorId() {
    // An empty id or the no-device marker is not sent, so the parameter is then left as it was.
    const std::string id = eng::Device::Profile().uniqueId;
    if (!id.empty() && id != ZVCore::VendorID::NO_DEVICE_ID) Params["md5_android_id"] = id;
}

std::string CrossPromoAttributionInfo::ToString() const {
    std::string text = "appId: " + AppId + ", campaign: " + Campaign + " params: [";
    // Names and values are not escaped, so the result is for reading, not for parsing.
    for (const auto& [name, value] : Params)
        text += " \"" + name + "\": \"" + value + "\" ";
    return text + "]";
}

} // namespace ZVAttribution
