/*
 * Drives the consent form as a chain in which the SDK's answer to one step starts the next:
 * information update, load, show, dismissal. An update error, an unavailable form or a failed load
 * leaves the chain through Finish. A dismissal without an error is saved first, then uploaded,
 * sent to analytics and passed to the listener, and only then does Finish run.
 */
#include "kit/ZVGDPR/CmpManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/SharedPreferences.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVServer/Requests/GDPRServer.hpp"

namespace ZVGDPR {

namespace {

constexpr std::string_view LOG_CATEGORY = "GDPR";

} // namespace

// m_self is a liveness token that points back at this object. Callbacks keep a weak pointer to it,
// and their lock fails once the manager is destroyed. Locking keeps the token alive, not the
// manager.
CmpManager::CmpManager() : m_self(std::make_shared<CmpManager*>(this)) {}

CmpManager::~CmpManager() = default;

void CmpManager::RequestConsentForm(std::function<void()> callback) {
    // One callback is held at a time: a second request made before the first has ended replaces
    // it.
    m_callback = std::move(callback);
    eng::sdk::ConsentForm::RequestConsentInfoUpdate(false,
                                                    [self = Self(m_self)](std::optional<std::string> error) {
                                                        if (const auto alive = self.lock())
                                                            (**alive).OnConsentInfoUpdated(error);
                                                    });
}

void CmpManager::OnConsentInfoUpdated(const std::optional<std::string>& error) {
    if (error) eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "consent information update failed: " + *error);
    if (!error && eng::sdk::ConsentForm::IsConsentFormAvailable()) {
        LoadConsentForm();
        return;
    }
    Finish();
}

void CmpManager::LoadConsentForm() {
    eng::sdk::ConsentForm::LoadForm(
        [self = Self(m_self)](eng::sdk::ConsentFormHandle form, std::optional<std::string> error) {
            if (const auto alive = self.lock()) (**alive).OnLoadConsentForm(form, error);
        });
}

void CmpManager::OnLoadConsentForm(eng::sdk::ConsentFormHandle form,
                                   const std::optional<std::string>& error) {
    if (error || !form) {
        // The step ends here too: a form that cannot load must not hold the start-up popups back.
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "consent form did not load: " + error.value_or("no form"));
        Finish();
        return;
    }
    // The form is kept even when consent is not required, so that ShowConsentForm can open it
    // later.
    m_consentForm = form;
    if (eng::sdk::ConsentForm::GetConsentStatus() == eng::sdk::ConsentStatus::Required) {
        // A refusal is saved before the form opens and stands until OnFormDismissed writes the
        // real answer. If the game quits with the form open, or the form is dismissed with an
        // error, the saved answer stays 0.
        if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
            core->SetInt(ZVCore::BucketGDPR::AGREED, 0, VERSION);
        ShowConsentForm();
        return;
    }
    Finish();
}

void CmpManager::ShowConsentForm() {
    if (!m_consentForm) {
        Finish();
        return;
    }
    eng::sdk::ConsentForm::Show(m_consentForm, [self = Self(m_self)](std::optional<std::string> error) {
        // The SDK may answer on its own thread: the answer is handled on the main thread.
        ZVCore::ActionsDispatcher* dispatcher = ZVCore::ActionsDispatcher::Instance();
        if (!dispatcher) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "no main-thread dispatcher: the consent answer is lost");
            return;
        }
        // The weak pointer is passed on and locked only when the action runs, so a manager
        // destroyed in between is not called.
        dispatcher->RunOnMainThread([self, error] {
            if (const auto alive = self.lock()) (**alive).OnFormDismissed(error);
        });
    });
}

std::string CmpManager::GetConsentResult() {
    return eng::sdk::SharedPreferences::GetString(IABTCF_KEY, "");
}

bool CmpManager::IsAgreed(std::string_view purposeConsents) {
    if (purposeConsents.size() < 2) return false;
    for (const int purpose : REQUIRED_PURPOSES) {
        // Purposes count from 1 and the text from 0, so purpose 1 reads the first character: "10"
        // agrees, "01" does not, and "1" is already turned down for its length.
        const auto index = static_cast<std::size_t>(purpose - 1);
        if (index >= purposeConsents.size() || purposeConsents[index] != '1') return false;
    }
    return true;
}

void CmpManager::OnFormDismissed(const std::optional<std::string>& error) {
    if (error) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "consent form dismissed with an error: " + *error);
        Finish();
        return;
    }
    const bool agreed = IsAgreed(GetConsentResult());
    // One time is taken for both the save data and the upload, so the two agree when consent
    // records are compared later.
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeMills();
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) {
        core->SetInt(ZVCore::BucketGDPR::AGREED, agreed ? 1 : 0, VERSION);
        core->SetLong(ZVCore::BucketGDPR::TIME_AGREED, now, VERSION);
        core->SaveBucketData();
    }
    ZVServer::Requests::GDPRServer().UpdateGDPRAgreed(VERSION, agreed, now);
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics()) {
        using ZVAnalytics::Analytics::PlayerPopupSchema;
        // The key ties the three calls to one event; the close type has to be set before the event
        // is closed.
        const int key =
            analytics->AddEventWithKey(std::make_shared<PlayerPopupSchema>(std::string(POPUP_TYPE)));
        if (const auto popup = analytics->GetOrJoinEventWithKey<PlayerPopupSchema>(key))
            popup->SetCloseType(agreed ? "Agree" : "No Thanks");
        analytics->CloseEventWithKey<PlayerPopupSchema>(key);
    }
    // The answer must be in save data by now, because the listener that GDPRManager sets reads it
    // back from there.
    if (m_answered) m_answered();
    Finish();
    // A form stays ready for the privacy button.
    LoadConsentForm();
}

void CmpManager::Finish() {
    // The callback is moved out and the member cleared before the call, so a repeated Finish does
    // nothing and the callback may start a new request without its own callback being wiped.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback();
}

} // namespace ZVGDPR
