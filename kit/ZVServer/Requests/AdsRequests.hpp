// The ad-impression report request: a POST of "adlume-impressions" with the impression data. Needs the
// request builder.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <cstdint>
#include <string>

namespace ZVServer::Requests {

class AdsRequests {
public:
    AdsRequests() = delete;

    class AdlumeILDROptions : public BaseOptions {
    public:
        AdlumeILDROptions(std::string vendorID, std::string impressionData, std::string adUniqueID,
                          std::int64_t deviceTime);
        std::string vendorID;
        std::string impressionData;
        std::string adUniqueID;
        // Epoch ms.
        std::int64_t deviceTime = 0;
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    static std::string AdlumeILRD(const AdlumeILDROptions& options, ErrorCallback error,
                                  FinishedCallback success);
};

} // namespace ZVServer::Requests
