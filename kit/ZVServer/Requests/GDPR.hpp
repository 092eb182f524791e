// The consent service request: a PUT of "gdpr/consent" that survives restarts until answered and goes out
// even while requests are frozen. Needs the request builder and the consent record.
#pragma once

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ZVServer::Requests {

class GDPR {
public:
    GDPR() = delete;

    class GDPROptions : public BaseOptions {
    public:
        explicit GDPROptions(std::vector<std::shared_ptr<GDPRConsentRecord::Element>> consentList);
        std::vector<std::shared_ptr<GDPRConsentRecord::Element>> consentList;
        // "consent_list": one table of uploadable keys per element.
        void UpdateArgs(ZVCore::Hashtable& args) const override;
    };

    static std::string Update(const GDPROptions& options, ErrorCallback error, FinishedCallback success,
                              CacheCallback cache);
};

} // namespace ZVServer::Requests
