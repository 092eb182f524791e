/*
 * Works out whether the player may be tracked from the region, the advertising id and the saved
 * consent answer, and raises the result as events. Initialise subscribes to the sources and reads
 * the first values; popup closings, form answers and advertising id callbacks then refresh their
 * part and call UpdateConsent. An entry in the events queue starts the consent step and is removed
 * by ReleaseQueue when the step ends. The enableCmpGDPR setting chooses between the kit's own
 * popup and the SDK form. Once both the settings and a server record are present, the saved
 * answers are compared with the record.
 */
#include "kit/ZVGDPR/GDPRManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/OpenUrl.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Device/DeviceSettings.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVGDPR/CmpManager.hpp"
#include "kit/ZVGDPR/GDPREvents.hpp"
#include "kit/ZVGDPR/PopUpGDPR.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"
#include "kit/ZVServer/Requests/GDPRServer.hpp"

#include <algorithm>
#include <cctype>

namespace ZVGDPR {

namespace {

constexpr std::string_view LOG_CATEGORY = "GDPR";

using ZVCore::BucketGDPR;

ZVCore::Umbrella::CoreAccess* Core() {
    return ZVCore::Umbrella::Core();
}

// The settings' consent section, or its defaults without a document.
std::shared_ptr<const ZVGameSettings::GameSettings::GDPR> Settings() {
    // Built once and shared, so callers get a non-null section and can read its fields without a
    // check.
    static const auto defaults = std::make_shared<const ZVGameSettings::GameSettings::GDPR>();
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    if (document && document->gdpr) return document->gdpr;
    return defaults;
}

// -1 unanswered, 0 refused, 1 agreed.
int SavedAnswer(std::string_view consentId) {
    // The consent id is the sub-key, so the text version and the device id keep separate answers,
    // and a new text version starts as unanswered. Without the core facade the answer also reads
    // as unanswered.
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core ? core->GetInt(BucketGDPR::AGREED, -1, consentId) : -1;
}

std::int64_t SavedTime(std::string_view consentId) {
    ZVCore::Umbrella::CoreAccess* core = Core();
    return core ? core->GetLong(BucketGDPR::TIME_AGREED, 0, consentId) : 0;
}

void Upload(std::string_view consentId, bool agreed, std::int64_t time) {
    ZVServer::Requests::GDPRServer().UpdateGDPRAgreed(consentId, agreed, time);
}

std::string Localised(std::string_view key) {
    ZVCore::Umbrella::LocalisationAccess* localisation = ZVCore::Umbrella::Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string(key);
}

} // namespace

GDPRManager::GDPRManager() : m_self(std::make_shared<GDPRManager*>(this)) {
    // The event is only made here; Initialise subscribes it. It is kept as a member because
    // unsubscribing needs the same event again.
    m_queueEvent =
        ZVCore::EventsQueue::Event(this, "GDPRManager.TryShowGDPRPopUp", [this] { TryShowGDPRPopUp(); });
}

GDPRManager::~GDPRManager() {
    // The token goes first, so a callback that is still pending can no longer lock it and reach a
    // half-destroyed manager.
    m_self.reset();
    if (m_subscribed) {
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
            this, &GDPRManager::HandleGameSettingsUpdated);
        ZVCore::DeviceSettings::IDFAReceived.Unsubscribe(this, &GDPRManager::HandleIDFAReceived);
    }
    if (ZVCore::Umbrella::CoreAccess* core = Core())
        if (ZVCore::EventsQueue* queue = core->EventsQueue()) queue->Unsubscribe(m_queueEvent);
}

void GDPRManager::Initialise(IDelegate* del, ZVCore::DeviceSettingsManager* device) {
    m_delegate = del;
    // A null device keeps the one set before.
    if (device) m_deviceSettingsManager = device;
    m_cmpManager = std::make_unique<CmpManager>();
    // A form answer given later (the privacy button) is evaluated at once, so a withdrawal stops tracking.
    m_cmpManager->SetAnsweredListener([self = Self(m_self)] {
        if (const auto alive = self.lock()) {
            GDPRManager& manager = **alive;
            // The form saves its answer under CmpManager::VERSION, while this reads it under the
            // data's version, so the two strings must be equal for the form's answer to count.
            if (manager.m_data) manager.m_consentGiven = SavedAnswer(manager.m_data->version) == 1;
            manager.UpdateConsent();
        }
    });
    // The flag keeps a repeated Initialise from subscribing twice and tells the destructor whether
    // there is anything to undo.
    if (!m_subscribed) {
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
            this, &GDPRManager::HandleGameSettingsUpdated);
        ZVCore::DeviceSettings::IDFAReceived.Subscribe(this, &GDPRManager::HandleIDFAReceived);
        m_subscribed = true;
    }
    // The region has to be known before UpdateConsent runs below, because outside the listed
    // countries the other inputs do not matter.
    CheckRegion();
    RequestAdvertisingId();
    if (ZVCore::Umbrella::CoreAccess* core = Core())
        if (ZVCore::EventsQueue* queue = core->EventsQueue())
            (void)queue->Subscribe(m_queueEvent, ZVCore::EventsQueue::PRIORITY_PRIVACY_CONSENT);
    if (m_delegate) {
        m_data = m_delegate->GetGDPRData();
        if (m_data) m_consentGiven = SavedAnswer(m_data->version) == 1;
        UpdateConsent();
    }
}

std::string GDPRManager::Version() const {
    return m_data ? m_data->version : std::string();
}

void GDPRManager::CheckRegion() {
    std::optional<std::string> region;
    if (ZVCore::Umbrella::CoreAccess* core = Core()) region = core->DeviceGetRegion();
    if (!region || region->empty()) {
        // A region nobody knows counts as inside.
        m_euCountry = true;
        return;
    }
    std::string upper = *region;
    // The list is searched by exact match, so "de" is turned into "DE" first and the settings must
    // list upper-case codes. The unsigned char parameter matters because toupper is undefined for
    // negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // The local pointer keeps the settings section alive while the reference to its country list
    // is in use.
    const auto settings = Settings();
    const std::vector<std::string>& countries = settings->euCountries;
    m_euCountry = std::find(countries.begin(), countries.end(), upper) != countries.end();
}

void GDPRManager::RequestAdvertisingId() {
    ZVCore::DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    if (!device) return;
    device->Settings().RunAdvertisingIdPlugin([self = Self(m_self)](const std::string& id, bool /*allowed*/) {
        if (const auto alive = self.lock()) (**alive).GotAdvertisingIdentifier(id);
    });
}

void GDPRManager::GotAdvertisingIdentifier(const std::string& advertisingId) {
    // One character other than '0' or '-' is enough to count as tracking enabled: "00a0-0000"
    // gives true, while "0000-0000" and an empty id give false.
    m_trackingEnabled =
        std::any_of(advertisingId.begin(), advertisingId.end(), [](char c) { return c != '0' && c != '-'; });
    // Without a usable id the current time is hashed instead, so the value differs from one call
    // to another and does not follow the device.
    m_anonymous_idfa = ZVCore::Encryption::CalculateMD5Hash(
        m_trackingEnabled ? advertisingId : std::to_string(ZVCore::TimeUtils::GetEpochTimeMills()));
    if (ZVCore::Umbrella::CoreAccess* core = Core()) {
        const int saved = SavedAnswer(DEVICE_CONSENT_ID);
        // Written only when there is no answer yet or it changed, for example saved 1 with
        // tracking now off. The saved time therefore stays that of the last change, which
        // UpdateConsentRecord compares with the server's.
        if (saved == -1 || (saved == 1) != m_trackingEnabled) {
            core->SetInt(BucketGDPR::AGREED, m_trackingEnabled ? 1 : 0, DEVICE_CONSENT_ID);
            core->SetLong(BucketGDPR::TIME_AGREED, ZVCore::TimeUtils::GetEpochTimeMills(), DEVICE_CONSENT_ID);
            core->SaveBucketData();
        }
    }
    UpdateConsent();
}

void GDPRManager::HandleIDFAReceived(bool /*trackingEnabled*/) {
    // The event's own flag is ignored; the id is requested again and decides.
    RequestAdvertisingId();
}

void GDPRManager::DoOnApplicationPause(bool paused) {
    // Acts on return to the foreground only, and not before Initialise has set a delegate.
    if (paused || !m_delegate) return;
    // The system's tracking choice may have changed while the game was in the background.
    RequestAdvertisingId();
    TryShowZorvelGdpr();
}

bool GDPRManager::HasGivenConsent() const {
    // A disabled section means no consent, even over a saved agreement; with the section enabled
    // but no consent texts, the result is true.
    if (!Settings()->enabled) return false;
    if (!m_data) return true;
    return SavedAnswer(m_data->version) == 1;
}

// A refusal is an answer too; only -1 counts as unanswered.
bool GDPRManager::HasAnsweredGDPR() const {
    return m_data && SavedAnswer(m_data->version) != -1;
}

bool GDPRManager::DoesGDPRApply() {
    // The region is looked up again because the country list can change with the settings. This
    // updates m_euCountry but raises no event.
    CheckRegion();
    return m_euCountry;
}

std::string GDPRManager::GetPrivacyButtonText() {
    return Localised(DoesGDPRApply() ? "PopUpSettings.ConsentManagement" : "PopUpSettings.PrivacyPolicy");
}

void GDPRManager::OnPrivacyButtonClicked() {
    if (DoesGDPRApply()) {
        ShowConsentForm();
        return;
    }
    const auto settings = Settings();
    const auto& link = settings->privacyPolicyLink;
    if (link && !link->empty()) eng::OpenUrl(*link);
}

void GDPRManager::ShowConsentForm() {
    if (m_cmpManager) m_cmpManager->ShowConsentForm();
}

void GDPRManager::UpdateConsent() {
    // Outside the listed countries tracking is allowed whatever the other values are. Inside,
    // tracking enabled with no consent gives false, and so does consent with tracking disabled.
    const bool canTrack = !m_euCountry || (m_trackingEnabled && m_consentGiven);
    m_lastCanTrack = canTrack;
    GDPREvents::SendGDPRCanTrackEvent(canTrack);
    // Each evaluation starts its own routine with its own value, so two evaluations close together
    // give two delayed events in turn.
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance())
        helper->Run(DelayedEventRoutine(m_self, canTrack));
}

// Both parameters are taken by value because the coroutine keeps copies across the wait, after the
// caller's variables are gone.
eng::Routine GDPRManager::DelayedEventRoutine(Self self, bool canTrack) {
    eng::WaitRealSeconds wait(DELAYED_EVENT_SECONDS);
    co_await wait;
    if (self.expired()) co_return;
    GDPREvents::SendDelayedGDPRCanTrackEvent(canTrack);
}

void GDPRManager::TryShowGDPRPopUp() {
    // Set before the attempts below, since IsItTimeForZorvelGdpr refuses until it is true. It
    // stays set, so a later return to the foreground can show the popup as well.
    m_splashScreenFinished = true;
    if (TryShowZorvelGdpr()) return;
    if (TryShowCmpGDPR()) return;
    // Reached when neither step started. Otherwise the queue is released by the popup's or the
    // form's callback.
    ReleaseQueue();
}

bool GDPRManager::IsItTimeForZorvelGdpr() const {
    const auto settings = Settings();
    if (m_popupShown || !m_data || !settings->enabled || settings->enableCmpGDPR || !m_euCountry)
        return false;
    if (!m_splashScreenFinished || HasAnsweredGDPR()) return false;
    ZVCore::Umbrella::CoreAccess* core = Core();
    ZVCore::UseStatsManager* useStats = core ? core->GetUseStats() : nullptr;
    // Missing statistics count as 0. Both limits must be met: with 2 boots and 3 sessions
    // required, 2 boots and 2 sessions are not enough.
    const int boots = useStats ? useStats->GetNumberOfBoots() : 0;
    const int sessions = useStats ? useStats->GetNumberOfSessions() : 0;
    return boots >= settings->bootsRequired && sessions >= settings->sessionsRequired;
}

bool GDPRManager::TryShowZorvelGdpr() {
    if (!IsItTimeForZorvelGdpr() || !m_delegate) return false;
    const eng::Template prefab = m_delegate->GetGDPRPopUpPrefab();
    if (!prefab) return false;
    const Self self = m_self;
    PopUpGDPR* popup = ZVCore::PopUpBase::ShowPopup<PopUpGDPR>(prefab, [self] {
        if (const auto alive = self.lock()) (**alive).PopupClosed();
    });
    if (!popup) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "the consent popup could not be made");
        return false;
    }
    // m_data is not null here, because IsItTimeForZorvelGdpr returns false without it.
    popup->Configure(*m_data);
    // Set only once the popup exists, so a failed attempt can be repeated later, while a shown
    // popup does not come back from this manager.
    m_popupShown = true;
    return true;
}

bool GDPRManager::TryShowCmpGDPR() {
    const auto settings = Settings();
    // Neither the region nor a saved answer is checked here; whether the form has to be shown
    // depends on the consent status the SDK gives.
    if (!settings->enabled || !settings->enableCmpGDPR || !m_cmpManager) return false;
    m_cmpManager->RequestConsentForm([self = Self(m_self)] {
        if (const auto alive = self.lock()) {
            GDPRManager& manager = **alive;
            if (manager.m_data) manager.m_consentGiven = SavedAnswer(manager.m_data->version) == 1;
            manager.UpdateConsent();
            manager.ReleaseQueue();
        }
    });
    // True means the request was started, not that a form is on screen; the callback releases the
    // queue when the step ends.
    return true;
}

void GDPRManager::ReleaseQueue() {
    if (ZVCore::Umbrella::CoreAccess* core = Core())
        if (ZVCore::EventsQueue* queue = core->EventsQueue()) queue->Unsubscribe(m_queueEvent);
}

void GDPRManager::PopupClosed() {
    // The saved answer is read back before the evaluation, so the event carries what the player
    // just chose.
    if (m_data) m_consentGiven = SavedAnswer(m_data->version) == 1;
    UpdateConsent();
    ReleaseQueue();
}

void GDPRManager::SetConsentRecord(std::shared_ptr<ZVServer::Requests::GDPRConsentRecord> record) {
    m_record = std::move(record);
    // The record and the settings may arrive in either order; whichever comes second starts the
    // comparison.
    if (m_hasGameSettings) UpdateRecord();
}

void GDPRManager::HandleGameSettingsUpdated() {
    Upload(DEVICE_CONSENT_ID, m_trackingEnabled, SavedTime(DEVICE_CONSENT_ID));
    // The new settings can bring another country list, so the region is judged again.
    CheckRegion();
    m_hasGameSettings = true;
    if (m_record) UpdateRecord();
}

void GDPRManager::UpdateRecord() {
    if (!m_data) return;
    const std::string version = m_data->version;
    // This pass only logs entries with other ids; UpdateConsentRecord does its own filtering.
    if (m_record && m_record->consents)
        for (const auto& element : *m_record->consents)
            if (!element || (element->consentID.value_or("") != version &&
                             element->consentID.value_or("") != DEVICE_CONSENT_ID))
                eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
                         "consent record entry \"" +
                             (element ? element->consentID.value_or("") : std::string()) +
                             "\" is not one this game asks for; skipped");
    m_consentGiven = SavedAnswer(version) == 1;
    UpdateConsentRecord(m_consentGiven, SavedTime(version), version);
    UpdateConsentRecord(m_trackingEnabled, SavedTime(DEVICE_CONSENT_ID), DEVICE_CONSENT_ID);
    // Read a second time because a revocation found in the record may just have set the saved
    // answer to 0.
    m_consentGiven = SavedAnswer(version) == 1;
    UpdateConsent();
}

void GDPRManager::UpdateConsentRecord(bool agreed, std::int64_t timeStamp, std::string_view consentId) {
    // With no record to compare against, the local answer is uploaded as it stands.
    if (!m_record || !m_record->consents) {
        Upload(consentId, agreed, timeStamp);
        return;
    }
    bool serverAgreed = false;
    bool seen = false;
    for (const std::shared_ptr<ZVServer::Requests::GDPRConsentRecord::Element>& element :
         *m_record->consents) {
        if (!element || element->consentID.value_or("") != consentId) continue;
        seen = true;
        const std::string status = element->status.value_or("");
        // The local answer wins only when it is strictly newer: a server entry from 100 gives way
        // to a local time of 200, but not to 100 or 50.
        const bool earlier = element->deviceTime < timeStamp;
        if (status == STATUS_CONSENTED) {
            serverAgreed = true;
            // Only a difference is uploaded. When the server entry is as new or newer, nothing is
            // sent and the local answer is left unchanged.
            if (!agreed && earlier) Upload(consentId, false, timeStamp);
        } else if (status == STATUS_REFUSED) {
            serverAgreed = false;
            if (agreed && earlier) Upload(consentId, true, timeStamp);
        } else if (status == STATUS_ADMIN_REVOKED) {
            // A revocation applies whatever the times are: the saved answer becomes a refusal and
            // its time 0.
            if (ZVCore::Umbrella::CoreAccess* core = Core()) {
                core->SetInt(BucketGDPR::AGREED, 0, consentId);
                core->SetLong(BucketGDPR::TIME_AGREED, 0, consentId);
                core->SaveBucketData();
            }
            serverAgreed = false;
            // The local copy is lowered too, so a refused entry further on in the list does not
            // upload the revoked consent again.
            agreed = false;
        } else {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "consent record status \"" + status + "\" for \"" + std::string(consentId) +
                         "\" is not known");
            // An unknown status leaves serverAgreed as the entries before it set it, or false at
            // the start. A lone unknown entry therefore uploads a newer agreement but not a
            // refusal.
            if (serverAgreed != agreed && earlier) Upload(consentId, agreed, timeStamp);
        }
    }
    // The server has no entry for this id yet, so the local answer is sent without comparing
    // times.
    if (!seen) Upload(consentId, agreed, timeStamp);
}

} // namespace ZVGDPR
