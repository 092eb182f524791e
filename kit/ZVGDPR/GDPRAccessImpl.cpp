// The facade's privacy-consent area: forwards to the consent manager.
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"

#include "kit/ZVGDPR/GDPRManager.hpp"

#include <utility>

namespace ZVCore {
namespace {

// Holds a plain pointer it does not own, so the manager has to outlive this object. With a null
// manager, questions answer false or an empty text and actions do nothing.
class GDPRAccessImpl final : public Umbrella::GDPRAccess {
public:
    explicit GDPRAccessImpl(ZVGDPR::GDPRManager* gdprManager) : m_gdprManager(gdprManager) {}

    bool HasGivenConsent() override { return m_gdprManager && m_gdprManager->HasGivenConsent(); }
    bool HasAnsweredGDPR() override { return m_gdprManager && m_gdprManager->HasAnsweredGDPR(); }
    bool DoesGDPRApply() override { return m_gdprManager && m_gdprManager->DoesGDPRApply(); }
    std::string GetPrivacyButtonText() override {
        return m_gdprManager ? m_gdprManager->GetPrivacyButtonText() : std::string();
    }
    void OnPrivacyButtonClicked() override {
        if (m_gdprManager) m_gdprManager->OnPrivacyButtonClicked();
    }
    void ShowConsentForm() override {
        if (m_gdprManager) m_gdprManager->ShowConsentForm();
    }
    // The record is moved on to the manager, which keeps it until the game settings have arrived
    // as well.
    void SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record) override {
        if (m_gdprManager) m_gdprManager->SetConsentRecord(std::move(record));
    }

private:
    ZVGDPR::GDPRManager* m_gdprManager;
};

} // namespace

void Umbrella::InitialiseGDPRUmbrella(ZVGDPR::GDPRManager* gdprManager) {
    Umbrella& umbrella = Instance();
    // The first call wins: a later call, even with another manager, leaves the existing access and
    // its pointer in place.
    if (umbrella.m_gdprAccess) return;
    umbrella.m_gdprAccess = std::make_unique<GDPRAccessImpl>(gdprManager);
}

} // namespace ZVCore
