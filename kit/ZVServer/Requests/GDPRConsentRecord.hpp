// The consent answers the backend holds for the player (type tag "gdpr_consent_record"); it arrives as a
// helper object of the player answers. Its elements are also what the consent update uploads. Needs the
// record model.
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Requests {

class GDPRConsentRecord : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "gdpr_consent_record";
    static constexpr const char* STATUS_CONSENTED = "consented";
    static constexpr const char* STATUS_REFUSED = "refused";

    // One answer to one consent version; every key is uploadable.
    class Element : public ServerObjectBase {
    public:
        // The consent version.
        std::optional<std::string> consentID;
        // STATUS_CONSENTED or STATUS_REFUSED.
        std::optional<std::string> status;
        // Epoch ms.
        std::int64_t deviceTime = 0;

        void AddMappings() override;
    };

    std::optional<std::vector<std::shared_ptr<Element>>> consents;

    void AddMappings() override;
};

} // namespace ZVServer::Requests
