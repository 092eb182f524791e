/*
 * Both public calls wrap a single answer in a consent element and queue it through GDPR::Update,
 * without keeping any state.
 */
#include "kit/ZVServer/Requests/GDPRServer.hpp"

#include "kit/ZVServer/Requests/GDPR.hpp"

#include <memory>
#include <string>

namespace ZVServer::Requests {

GDPRServer::GDPRServer() : BaseServer(typeid(GDPRServer)) {}

void GDPRServer::UpdateGDPRAgreed(std::string_view version, bool agreed, std::int64_t time) {
    SendConsent(version, agreed, time);
}

void GDPRServer::UpdatePrivacyPolicyAgreed(std::string_view version, bool agreed, std::int64_t time) {
    SendConsent(version, agreed, time);
}

void GDPRServer::SendConsent(std::string_view version, bool agreed, std::int64_t time) {
    auto element = std::make_shared<GDPRConsentRecord::Element>();
    element->consentID = std::string(version);
    element->status = agreed ? GDPRConsentRecord::STATUS_CONSENTED : GDPRConsentRecord::STATUS_REFUSED;
    element->deviceTime = time;
    // With null callbacks nothing in the request refers back to this adapter, so it may be
    // destroyed while the upload is pending.
    GDPR::Update(GDPR::GDPROptions({std::move(element)}), nullptr, nullptr, nullptr);
}

} // namespace ZVServer::Requests
