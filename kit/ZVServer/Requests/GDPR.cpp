/*
 * Builds the consent upload: the options turn the consent elements into a list of tables, and the
 * request carries them in a PUT that is queued with no group and a cache time of 0.
 */
#include "kit/ZVServer/Requests/GDPR.hpp"

#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

GDPR::GDPROptions::GDPROptions(std::vector<std::shared_ptr<GDPRConsentRecord::Element>> consents)
    : consentList(std::move(consents)) {}

void GDPR::GDPROptions::UpdateArgs(ZVCore::Hashtable& args) const {
    BaseOptions::UpdateArgs(args);
    ZVCore::ArrayList list;
    list.Reserve(consentList.size());
    // Null elements are skipped, so two pointers of which one is null give a list of one table; an
    // empty input still sets the key, to an empty list.
    for (const auto& element : consentList)
        if (element) list.Add(element->GenerateHashTable(true));
    args.Set("consent_list", std::move(list));
}

std::string GDPR::Update(const GDPROptions& options, ErrorCallback error, FinishedCallback success,
                         CacheCallback cache) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_PUT, Endpoints::GDPR, {},
                                        Endpoints::GDPR_ACTION_CONSENT, options);
    request->retryRequestFromDisk = true;
    request->ignoreFrozenRequestsFlag = true;
    return RequestBuilder::Queue(std::move(request), "", 0, std::move(error), std::move(success),
                                 std::move(cache));
}

} // namespace ZVServer::Requests
