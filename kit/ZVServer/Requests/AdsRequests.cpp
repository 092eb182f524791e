/*
 * Turns an ad-impression report into a queued POST: the options object carries the four report
 * values, writes them into the argument table through UpdateArgs, and is handed to the request
 * builder by AdlumeILRD.
 */
#include "kit/ZVServer/Requests/AdsRequests.hpp"

#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

AdsRequests::AdlumeILDROptions::AdlumeILDROptions(std::string vendor, std::string impression,
                                                  std::string uniqueId, std::int64_t time)
    : vendorID(std::move(vendor)), impressionData(std::move(impression)), adUniqueID(std::move(uniqueId)),
      deviceTime(time) {}

void AdsRequests::AdlumeILDROptions::UpdateArgs(ZVCore::Hashtable& args) const {
    // The base class adds its own arguments first; an override that skipped this call would lose
    // them.
    BaseOptions::UpdateArgs(args);
    args.Set("vendor_id", vendorID);
    args.Set("ildr_response", impressionData);
    args.Set("device_time_ms", deviceTime);
    args.Set("client_unique_id", adUniqueID);
}

std::string AdsRequests::AdlumeILRD(const AdlumeILDROptions& options, ErrorCallback error,
                                    FinishedCallback success) {
    // The same options go to both steps, Make and Queue, so they must be fully set before this
    // call.
    auto request =
        RequestBuilder::Make(Endpoints::METHOD_POST, Endpoints::ADLUME_IMPRESSIONS, {}, {}, options);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success), nullptr);
}

} // namespace ZVServer::Requests
