// The install-attribution SDK simulator with its ad-revenue companion: initialise with a developer key
// and a listener, start and stop, a customer user id, custom events, ad revenue, the mediation networks it
// knows, cross-promotion impressions and click-to-store. The start answer and the store link come to the
// listener on a later main-thread frame after a scripted latency (or never). Every call is logged.
// Thread-safe. Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng::sdk {

// The SDK's answers, delivered on the main thread. Empty members are not called.
struct AttributionListener {
    std::function<void()> started;
    std::function<void(std::string)> conversionDataSuccess;
    std::function<void(std::string)> conversionDataFail;
    std::function<void(std::string)> appOpenAttribution;
    std::function<void(std::string)> appOpenAttributionFailure;
    // The store link generated for an attributed click (empty when none could be made).
    std::function<void(std::string)> storeLinkGenerated;
};

using AttributionParameters = std::map<std::string, std::string>;

class InstallAttribution {
public:
    static constexpr double DEFAULT_START_SECONDS = 0.3;
    static constexpr double DEFAULT_LINK_SECONDS = 0.2;

    static void SetDebugLog(bool enabled);
    static void Init(std::string devKey, std::string appId, AttributionListener listener);
    // The first start of a run answers after the scripted latency; later starts answer too.
    static void Start();
    static void Stop(bool stop);
    [[nodiscard]] static bool IsStopped();
    static void SetCustomerUserId(std::string id);
    static void SendEvent(std::string name, AttributionParameters parameters);
    // The SDK's own device id; "" unless scripted.
    [[nodiscard]] static std::string GetDeviceId();

    // The ad-revenue companion.
    static void RevenueSetDebugLog(bool enabled);
    static void RevenueStart();
    static void LogAdRevenue(std::string networkName, int mediationNetworkCode, double revenue,
                             std::string currency);
    // The mediation networks the companion knows, as (name, code) in enumeration order.
    [[nodiscard]] static std::vector<std::pair<std::string, int>> MediationNetworks();

    static void RecordCrossPromoteImpression(std::string appId, std::string campaign,
                                             AttributionParameters parameters);
    static void AttributeAndOpenStore(std::string appId, std::string campaign,
                                      AttributionParameters parameters);

    // Scripting. NEVER: the start answer (or link) never comes.
    static void ScriptStartAnswer(double delaySeconds);
    static void ScriptStoreLink(std::optional<std::string> link, double delaySeconds = DEFAULT_LINK_SECONDS);
    static void ScriptDeviceId(std::string id);
    // Delivers a conversion-data or app-open answer now (through the listener, on this thread).
    static void DeliverConversionData(bool success, std::string data);

    // "SetDebugLog", "Init" (devKey, appId), "Start", "Stop" (true/false), "SetCustomerUserId" (id),
    // "SendEvent" (name, then "key=value" per parameter), "RevenueSetDebugLog", "RevenueStart",
    // "LogAdRevenue" (network, code, revenue, currency), "RecordCrossPromoteImpression" and
    // "AttributeAndOpenStore" (appId, campaign, "key=value"...), and "Started" when the answer came.
    [[nodiscard]] static std::vector<SdkCall> Calls();
    [[nodiscard]] static std::vector<SdkCall> Calls(const std::string& operation);
    static void Reset();
};

} // namespace eng::sdk
