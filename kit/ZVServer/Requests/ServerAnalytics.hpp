// The backend's own analytics events request: a POST of "analytics_events" that survives restarts until
// answered and goes out while requests are frozen. Needs the request builder.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <string>

namespace ZVServer::Requests {

class ServerAnalytics {
public:
    ServerAnalytics() = delete;

    class AnalyticsOptions : public BaseOptions {
    public:
        AnalyticsOptions(ZVCore::ArrayList events, bool forceRecordAnalytics);
        ZVCore::ArrayList events;
        bool forceRecordAnalytics = false;
        // "events", then "force_record_analytics" only when it is true.
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    static std::string Send(const AnalyticsOptions& options, ErrorCallback error, FinishedCallback success);
};

} // namespace ZVServer::Requests
