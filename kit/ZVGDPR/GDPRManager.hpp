// Privacy consent: whether it applies, what the player answered and the record the backend holds.
// Standard library only for now.
#pragma once

#include <memory>
#include <string>

namespace ZVCore {
class DeviceSettingsManager;
}
namespace ZVServer::Requests {
class GDPRConsentRecord;
}

namespace ZVGDPR {

class GDPRInterface;

// Least form: filled in with privacy consent.
// It queues no popup yet.
class GDPRManager {
public:
    GDPRManager();
    ~GDPRManager();

    void Initialise(GDPRInterface* /*gdpr*/, ZVCore::DeviceSettingsManager* /*device*/) {}
    void DoOnApplicationPause(bool /*paused*/) {}

    [[nodiscard]] bool HasGivenConsent() const { return false; }
    [[nodiscard]] bool HasAnsweredGDPR() const { return false; }
    [[nodiscard]] bool DoesGDPRApply() const { return false; }
    [[nodiscard]] std::string GetPrivacyButtonText() const { return {}; }
    void OnPrivacyButtonClicked() {}
    void ShowConsentForm() {}
    // Keeps the record that came with the player (may be null).
    void SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record);

private:
    std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> m_consentRecord;
};

} // namespace ZVGDPR
