// The facade's privacy-consent area (abstract; kit/ZVGDPR implements it). Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <memory>
#include <string>

namespace ZVServer::Requests {
class GDPRConsentRecord;
}

namespace ZVCore {

class Umbrella::GDPRAccess {
public:
    virtual ~GDPRAccess() = default;

    [[nodiscard]] virtual bool HasGivenConsent() = 0;
    [[nodiscard]] virtual bool HasAnsweredGDPR() = 0;
    [[nodiscard]] virtual bool DoesGDPRApply() = 0;
    // "" without the manager.
    [[nodiscard]] virtual std::string GetPrivacyButtonText() = 0;
    virtual void OnPrivacyButtonClicked() = 0;
    virtual void ShowConsentForm() = 0;
    // The consent record that came with the player (may be null).
    virtual void SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record) = 0;
};

} // namespace ZVCore
