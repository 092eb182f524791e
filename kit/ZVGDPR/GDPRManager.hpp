// Privacy consent: whether the player may be tracked (inside the consent region only with device ad
// tracking and consent), asking for consent through the kit's popup or the consent-form SDK, the answers
// in save data (bucket "GDPR"), their upload and the reconciliation with the backend's consent record.
// Every evaluation raises GDPREvents.GDPRCanTrackEvent, and 2 s later its delayed twin. The start-up
// popup queue entry it takes is released on every way the consent step ends. Main thread only. Needs the
// core, settings and server facade areas, the device settings and the consent-form SDK.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVGDPR/GDPRData.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVCore {
class DeviceSettingsManager;
}
namespace ZVServer::Requests {
class GDPRConsentRecord;
}

namespace ZVGDPR {

class CmpManager;

class GDPRManager {
public:
    // What the configuring component supplies.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::shared_ptr<GDPRData> GetGDPRData() = 0;
        [[nodiscard]] virtual eng::Template GetGDPRPopUpPrefab() = 0;
    };

    static constexpr std::string_view DEVICE_CONSENT_ID = "device_constent";
    static constexpr std::string_view STATUS_CONSENTED = "consented";
    static constexpr std::string_view STATUS_REFUSED = "refused";
    static constexpr std::string_view STATUS_ADMIN_REVOKED = "admin_revoked";
    static constexpr double DELAYED_EVENT_SECONDS = 2.0;

    GDPRManager();
    ~GDPRManager();
    GDPRManager(const GDPRManager&) = delete;
    GDPRManager& operator=(const GDPRManager&) = delete;

    void Initialise(IDelegate* del, ZVCore::DeviceSettingsManager* device);
    void DoOnApplicationPause(bool paused);

    [[nodiscard]] bool HasGivenConsent() const;
    [[nodiscard]] bool HasAnsweredGDPR() const;
    [[nodiscard]] bool DoesGDPRApply();
    [[nodiscard]] const std::string& GetAnonIDFA() const noexcept { return m_anonymous_idfa; }
    [[nodiscard]] std::string GetPrivacyButtonText();
    void OnPrivacyButtonClicked();
    void ShowConsentForm();
    // Keeps the backend's record (may be null); reconciled at once when settings arrived in this run.
    void SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record);

    // The last evaluation's answer (none before the first).
    [[nodiscard]] std::optional<bool> LastCanTrack() const noexcept { return m_lastCanTrack; }
    [[nodiscard]] bool IsPopupShown() const noexcept { return m_popupShown; }
    [[nodiscard]] CmpManager* GetCmpManager() const noexcept { return m_cmpManager.get(); }

private:
    using Self = std::weak_ptr<GDPRManager*>;

    void CheckRegion();
    void RequestAdvertisingId();
    void GotAdvertisingIdentifier(const std::string& advertisingId);
    void HandleIDFAReceived(bool trackingEnabled);
    void HandleGameSettingsUpdated();
    void UpdateConsent();
    void TryShowGDPRPopUp();
    bool TryShowZorvelGdpr();
    [[nodiscard]] bool IsItTimeForZorvelGdpr() const;
    bool TryShowCmpGDPR();
    void ReleaseQueue();
    void PopupClosed();
    void UpdateRecord();
    void UpdateConsentRecord(bool agreed, std::int64_t timeStamp, std::string_view consentId);
    [[nodiscard]] std::string Version() const;
    static eng::Routine DelayedEventRoutine(Self self, bool canTrack);

    IDelegate* m_delegate = nullptr;
    std::shared_ptr<GDPRData> m_data;
    std::unique_ptr<CmpManager> m_cmpManager;
    eng::Handle<ZVCore::DeviceSettingsManager> m_deviceSettingsManager;
    std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> m_record;
    ZVCore::EventsQueue::Event m_queueEvent;
    bool m_popupShown = false;
    bool m_trackingEnabled = false;
    bool m_consentGiven = false;
    bool m_euCountry = true;
    bool m_hasGameSettings = false;
    bool m_splashScreenFinished = false;
    bool m_subscribed = false;
    std::string m_anonymous_idfa;
    std::optional<bool> m_lastCanTrack;
    std::shared_ptr<GDPRManager*> m_self;
};

} // namespace ZVGDPR
