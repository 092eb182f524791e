/*
 * Ties the consent keys to their fields; the element keys carry the upload mark that GDPROptions
 * relies on when it calls GenerateHashTable(true).
 */
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"

namespace ZVServer::Requests {

void GDPRConsentRecord::Element::AddMappings() {
    AddMapping("consent_id", &Element::consentID, true);
    AddMapping("status", &Element::status, true);
    AddMapping("device_time", &Element::deviceTime, true);
}

void GDPRConsentRecord::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("consents", &GDPRConsentRecord::consents);
}

} // namespace ZVServer::Requests
