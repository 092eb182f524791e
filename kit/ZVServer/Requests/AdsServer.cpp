/*
 * Gathers the vendor id and current time for an ad-impression report and sends it without
 * callbacks, so the caller learns nothing of the result.
 */
#include "kit/ZVServer/Requests/AdsServer.hpp"

#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVServer/Requests/AdsRequests.hpp"

#include <string>

namespace ZVServer::Requests {

AdsServer::AdsServer() : BaseServer(typeid(AdsServer)) {}

void AdsServer::SendAdlumeILRD(std::string_view jsonRepresentation, std::string_view uniqueID) {
    AdsRequests::AdlumeILDROptions options(ZVCore::VendorID::get(), std::string(jsonRepresentation),
                                           std::string(uniqueID), ZVCore::TimeUtils::GetEpochTimeMills());
    // Must be set before the call below, which reads the options.
    options.cacheTimeOut = 0;
    AdsRequests::AdlumeILRD(options, nullptr, nullptr);
}

} // namespace ZVServer::Requests
