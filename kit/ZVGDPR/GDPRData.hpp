// The consent texts and their version, as an editor data asset: localisation keys of the popup's title,
// body parts with their links, footer, accept label and revoke information. Standard library only.
#pragma once

#include <string>
#include <vector>

namespace ZVGDPR {

struct GDPRData {
    struct BodyLink {
        std::string bodyKey;
        std::string bodyNoTrackingKey = "GDPR.BodyNoTracking";
        std::string linkKey;
        std::string link;
    };

    std::string revokeConsentIosKey;
    std::string revokeConsentIosNoTrackingKey = "GDPR.IosRevokeConsentNoTracking";
    std::string revokeConsentAndroidKey;
    std::string titleKey;
    std::string titleNoTrackingKey = "GDPR.TitleNoTracking";
    std::string footerKey;
    std::vector<BodyLink> bodyLinks;
    // The consent text version: the save data sub-key and the consent id sent to the backend.
    std::string version;
    std::string acceptButton;
    std::string privacyPolicyVersion;
};

} // namespace ZVGDPR
