// Glue to the consent-form SDK: updates the consent information, loads the form, shows it when consent is
// required, and keeps the answer ("agreed_" / "1.0" in save data), reports it to the backend and as a
// popup analytics event. Every way the consent step can end (no form, an update or load error, a
// dismissal with or without an error) ends it through the callback once. Main thread; the form's
// dismissal may come on another thread and is handed over first. Needs the SDK simulators and the core
// facade.
#pragma once

#include "engine/sdk/ConsentForm.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVGDPR {

class CmpManager {
public:
    static constexpr std::string_view VERSION = "1.0";
    static constexpr std::string_view POPUP_TYPE = "PopUpCmpGDPR";
    static constexpr std::string_view IABTCF_KEY = "IABTCF_PurposeConsents";
    // The purposes (1-based) the kit needs: storing and reading identifiers on the device.
    static constexpr int REQUIRED_PURPOSES[] = {1};

    CmpManager();
    ~CmpManager();
    CmpManager(const CmpManager&) = delete;
    CmpManager& operator=(const CmpManager&) = delete;

    void RequestConsentForm(std::function<void()> callback);
    // Told of every answer the form gives (also one given through the privacy button).
    void SetAnsweredListener(std::function<void()> listener) { m_answered = std::move(listener); }
    void LoadConsentForm();
    // Shows a loaded form; without one the consent step ends.
    void ShowConsentForm();
    [[nodiscard]] bool IsConsentFormAvailable() const { return static_cast<bool>(m_consentForm); }
    // The purpose-consent text the form left behind; empty when none.
    [[nodiscard]] static std::string GetConsentResult();
    // At least two purposes answered and every required one consented.
    [[nodiscard]] static bool IsAgreed(std::string_view purposeConsents);

private:
    using Self = std::weak_ptr<CmpManager*>;

    void OnConsentInfoUpdated(const std::optional<std::string>& error);
    void OnLoadConsentForm(eng::sdk::ConsentFormHandle form, const std::optional<std::string>& error);
    void OnFormDismissed(const std::optional<std::string>& error);
    void Finish();

    eng::sdk::ConsentFormHandle m_consentForm;
    std::function<void()> m_callback;
    std::function<void()> m_answered;
    std::shared_ptr<CmpManager*> m_self;
};

} // namespace ZVGDPR
