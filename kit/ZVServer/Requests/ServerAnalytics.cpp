/*
 * Builds the analytics POST in two steps: the options write the event list into the request's
 * arguments, then Send marks the request and queues it under the options' group id and cache
 * time-out.
 */
#include "kit/ZVServer/Requests/ServerAnalytics.hpp"

#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

ServerAnalytics::AnalyticsOptions::AnalyticsOptions(ZVCore::ArrayList eventList, bool force)
    : events(std::move(eventList)), forceRecordAnalytics(force) {}

void ServerAnalytics::AnalyticsOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    // Keeps the arguments shared by all options in the request; this override only adds to them.
    BaseOptions::UpdateArgs(args);
    args.Set("events", events);
    if (forceRecordAnalytics) args.Set("force_record_analytics", true);
}

std::string ServerAnalytics::Send(const AnalyticsOptions& options, ErrorCallback error,
                                  FinishedCallback success) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::ANALYTICS_EVENTS, {}, {}, options);
    // Both flags have to be set before Queue, which moves the request away.
    request->retryRequestFromDisk = true;
    request->ignoreFrozenRequestsFlag = true;
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success), nullptr);
}

} // namespace ZVServer::Requests
