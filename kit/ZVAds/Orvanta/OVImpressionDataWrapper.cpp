/*
 * Holds what the mediation SDK reported about one ad and turns it into the forms the kit sends on.
 * Data comes in either as a ready record or as an impression event whose JSON Parse converts
 * first. Loading stores the record under a new unique id, and payment later replaces only the
 * record, so both stages share one id. The JSON and competitor views are built from the stored
 * record.
 */
#include "kit/ZVAds/Orvanta/OVImpressionDataWrapper.hpp"

#include "kit/ZVAds/AdsLog.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <cmath>
#include <cstdio>
#include <random>

namespace ZVAds::Orvanta {

using ZVCore::Hashtable;
using ZVCore::Value;

std::string OVImpressionDataWrapper::NewGuid() {
    std::random_device device;
    // The distribution uses unsigned because the standard does not allow character types as its
    // result type.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(byte(device));
    // These two lines set the version 4 and variant bits of a random GUID and keep the other bits.
    // For example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::optional<OVImpressionDataWrapper::AdInfo>
OVImpressionDataWrapper::Parse(const eng::sdk::MediationImpression& impression) {
    std::optional<AdInfo> info = AdInfo::FromJson(impression.allData);
    if (!info) AdsWarning("impression data of unit \"" + impression.adUnit + "\" is not JSON; ignored");
    return info;
}

void OVImpressionDataWrapper::AdLoaded(const AdInfo& impressionData) {
    m_impressionData = impressionData;
    m_adUniqueId = NewGuid();
    m_loading = false;
    m_loadedTime = Now();
}

// The unique id and the load time are left alone, so revenue can be matched to the ad that was
// loaded.
void OVImpressionDataWrapper::AdPaid(const AdInfo& impressionData) {
    m_impressionData = impressionData;
}

bool OVImpressionDataWrapper::AdLoaded(const eng::sdk::MediationImpression& impression) {
    const std::optional<AdInfo> info = Parse(impression);
    if (info) AdLoaded(*info);
    return info.has_value();
}

bool OVImpressionDataWrapper::AdPaid(const eng::sdk::MediationImpression& impression) {
    const std::optional<AdInfo> info = Parse(impression);
    if (info) AdPaid(*info);
    return info.has_value();
}

std::optional<double> OVImpressionDataWrapper::GetRevenue() const {
    return m_impressionData ? m_impressionData->revenue : std::nullopt;
}

// Built on the first call and returned from the stored copy while that is set. The record's JSON
// is embedded unquoted as a nested object, so GetJsonRepresentation has to return valid JSON even
// when there is no record.
CoreCompetitorImpressionData OVImpressionDataWrapper::GetCompetitorImpressionData() {
    if (!m_competitorImpressionData)
        m_competitorImpressionData =
            CoreCompetitorImpressionData{std::nullopt, "", "{\"Orvanta\":" + GetJsonRepresentation() + "}"};
    return *m_competitorImpressionData;
}

std::string OVImpressionDataWrapper::GetJsonRepresentation() const {
    if (!m_impressionData) return "{\"Error\": \"Mediator Json Empty for Orvanta\"}";
    const AdInfo& r = *m_impressionData;
    const auto number = [](const std::optional<double>& value) {
        // JSON has no NaN or infinity, so such values are written as null, like missing ones; a
        // revenue of 0 stays 0.
        return value && std::isfinite(*value) ? Value(*value) : Value();
    };
    const Hashtable table{{"auctionId", r.auctionId},
                          {"adUnit", r.adUnit},
                          {"country", r.country},
                          {"ab", r.ab},
                          {"segmentName", r.segmentName},
                          {"adNetwork", r.adNetwork},
                          {"instanceName", r.instanceName},
                          {"instanceId", r.instanceId},
                          {"revenue", number(r.revenue)},
                          {"precision", r.precision},
                          {"lifetimeRevenue", number(r.lifetimeRevenue)},
                          {"encryptedCPM", r.encryptedCPM}};
    return ZVCore::JsonSerializer::JsonEncode(Value(table)).value_or("{}");
}

} // namespace ZVAds::Orvanta
