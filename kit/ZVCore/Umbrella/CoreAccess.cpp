/*
 * Forwards calls on the facade's core area to the manager that does the work, so callers need
 * neither the managers nor their headers. The object holds only the pointers it was built with,
 * and a missing manager is an expected state: a write or a popup request is dropped, and a read
 * gives the caller's default, none, false, null or an empty string. The connection check is the
 * exception and answers true. The country lookup is the one path that leaves these managers, going
 * through the facade's server area on its way to the device's region.
 */
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"

#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Glue/ZVIDFAManager.hpp"
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/Notifications/LocalPushNotificationManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"

#include <utility>

namespace ZVCore {

// Stores the pointers as given and takes no ownership; null is allowed for the managers, as the
// methods test before use. The initialisers follow the members' declaration order, which differs
// from the parameters' order in the last four (network, web, input, ad-tracking), so match them by
// name when adding one.
Umbrella::CoreAccess::CoreAccess(SaveDataManager* saveDataManager, ZVCore::EventsQueue* eventsQueue,
                                 UseStatsManager* useStatsManager,
                                 DeviceSettingsManager* deviceSettingsManager,
                                 LocalPushNotificationManager* localPushNotificationManager, CoreUI* coreUI,
                                 NetworkSettingsManager* networkSettingsManager,
                                 WebResourcesManager* webResourcesManager, ZVInputController* inputController,
                                 ZVIDFAManager* idfaManager)
    : m_saveDataManager(saveDataManager), m_eventsQueue(eventsQueue), m_useStatsManager(useStatsManager),
      m_deviceSettingsManager(deviceSettingsManager),
      m_localPushNotificationManager(localPushNotificationManager), m_coreUI(coreUI),
      m_inputController(inputController), m_networkSettingsManager(networkSettingsManager),
      m_idfaManager(idfaManager), m_webResourcesManager(webResourcesManager) {}

// ---- save data ----

std::int32_t Umbrella::CoreAccess::GetInt(std::string_view key, std::int32_t defaultValue,
                                          std::string_view subKey) const {
    // The manager takes the sub-key before the default, the reverse of this signature.
    // GetInt("coins", 5) becomes GetInt("coins", "", 5) there, or plain 5 without save data.
    return m_saveDataManager ? m_saveDataManager->GetInt(key, subKey, defaultValue) : defaultValue;
}

std::int64_t Umbrella::CoreAccess::GetLong(std::string_view key, std::int64_t defaultValue,
                                           std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetLong(key, subKey, defaultValue) : defaultValue;
}

std::string Umbrella::CoreAccess::GetString(std::string_view key, std::string_view defaultValue,
                                            std::string_view subKey) const {
    // Key, sub-key and default are all string views, so a swapped pair would still compile; keep
    // the manager's order. The fallback is copied into a string of its own, so the result outlives
    // the view passed as default.
    return m_saveDataManager ? m_saveDataManager->GetString(key, subKey, defaultValue)
                             : std::string(defaultValue);
}

bool Umbrella::CoreAccess::GetBool(std::string_view key, bool defaultValue, std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetBool(key, subKey, defaultValue) : defaultValue;
}

float Umbrella::CoreAccess::GetFloat(std::string_view key, float defaultValue,
                                     std::string_view subKey) const {
    return m_saveDataManager ? m_saveDataManager->GetFloat(key, subKey, defaultValue) : defaultValue;
}

void Umbrella::CoreAccess::SetInt(std::string_view key, std::int32_t value, std::string_view subKey) {
    // Nothing is reported back when the write is dropped; a later GetInt then simply gives its
    // default again.
    if (m_saveDataManager) m_saveDataManager->SetInt(key, subKey, value);
}

void Umbrella::CoreAccess::SetLong(std::string_view key, std::int64_t value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetLong(key, subKey, value);
}

void Umbrella::CoreAccess::SetString(std::string_view key, std::string_view value, std::string_view subKey) {
    // As in GetString, the three views have one type and the sub-key must stay in the middle, or
    // the value would be stored under the wrong name.
    if (m_saveDataManager) m_saveDataManager->SetString(key, subKey, value);
}

void Umbrella::CoreAccess::SetBool(std::string_view key, bool value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetBool(key, subKey, value);
}

void Umbrella::CoreAccess::SetFloat(std::string_view key, float value, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetFloat(key, subKey, value);
}

void Umbrella::CoreAccess::DeleteKey(std::string_view key, std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->DeleteKey(key, subKey);
}

// The setters and DeleteKey here don't call Save themselves, so a caller that needs its changes
// written at once calls this after them.
void Umbrella::CoreAccess::SaveBucketData() {
    if (m_saveDataManager) m_saveDataManager->Save();
}

bool Umbrella::CoreAccess::BucketKeyExists(std::string_view key) const {
    // Takes no sub-key, unlike the reads. False can also mean that there is no save data at all,
    // not just that the key is absent.
    return m_saveDataManager && m_saveDataManager->KeyExists(key);
}

// ---- device ----

std::string Umbrella::CoreAccess::DeviceGetLanguageCode() const {
    // The handle is read once into a local, so the test and the use see the same pointer.
    const DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device ? device->Settings().GetLanguageCode() : std::string();
}

std::optional<std::string> Umbrella::CoreAccess::DeviceGetRegion() const {
    std::optional<std::string> geoLocation = GetGeoLocation();
    // The backend's answer wins over the device: with "GB" from the server and "US" on the device
    // the result is "GB". GetGeoLocation has already turned a code of another length into none, so
    // "GBR" ends up at the device's region.
    if (geoLocation && !geoLocation->empty()) return geoLocation;
    if (const DeviceSettingsManager* device = m_deviceSettingsManager.Get())
        return device->Settings().GetRegion();
    return std::nullopt;
}

std::optional<std::string> Umbrella::CoreAccess::GetGeoLocation() const {
    // Looked up on each call and not stored, so the answer, and DeviceGetRegion with it, can
    // change once the server area knows the player's country.
    ServerAccess* server = Umbrella::Server();
    if (!server) return std::nullopt;
    std::optional<std::string> countryCode = server->GetPlayerCountryCode();
    // Only the length decides: "FR" passes, while "" and "FRA" both give none.
    if (!countryCode || countryCode->size() != 2) return std::nullopt;
    return countryCode;
}

bool Umbrella::CoreAccess::IsIDFAHardPopUpAvailable() const {
    const DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    // Availability comes from the device settings, while the answered and rejected states come
    // from the ad-tracking manager, so one can be present without the other.
    return device && device->Settings().IsHardIDFAAvailable();
}

bool Umbrella::CoreAccess::IsIDFASoftPopUpAvailable() const {
    const DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device && device->Settings().IsSoftIDFAAvailable();
}

// ---- notifications and core UI ----

void Umbrella::CoreAccess::CreateLocalPushNotification(std::int64_t delayMilliseconds, std::string_view title,
                                                       std::string_view body, std::string_view customData) {
    // Without the manager the notification is dropped silently. With it, the send's result is
    // discarded, so the caller can't learn whether it was scheduled.
    if (!m_localPushNotificationManager) return;
    (void)m_localPushNotificationManager->Settings().SendLocalPushNotification(
        delayMilliseconds, std::string(title), std::string(body), std::string(customData));
}

void Umbrella::CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback, std::string_view bodyText) {
    // The callback is moved on to the UI; without a core UI no popup opens and the callback is
    // dropped with the call.
    if (m_coreUI) m_coreUI->ShowInfoPopUp(std::move(closedCallback), bodyText);
}

eng::Canvas* Umbrella::CoreAccess::GetCanvas() const {
    return m_coreUI ? m_coreUI->GetCanvas() : nullptr;
}

void Umbrella::CoreAccess::SetCanvas(eng::Canvas* canvas) {
    if (m_coreUI) m_coreUI->SetCanvas(canvas);
}

void Umbrella::CoreAccess::SetCanvasDontDestroy() {
    if (m_coreUI) m_coreUI->SetCanvasDontDestroy();
}

// ---- ad-tracking consent ----

bool Umbrella::CoreAccess::IsIDFAAnswered() const {
    return m_idfaManager && m_idfaManager->IsIDFAAnswered();
}

bool Umbrella::CoreAccess::IsIDFARejected() const {
    // False without the manager, when IsIDFAAnswered is false too, so "not rejected" must not be
    // read as "accepted".
    return m_idfaManager && m_idfaManager->IsIDFARejected();
}

void Umbrella::CoreAccess::TryShowIDFASoftPopUp(std::function<void()> completed) {
    if (m_idfaManager) m_idfaManager->TryShowSoftIDFAPopUp(completed);
}

void Umbrella::CoreAccess::TryShowIDFAHardPopUp(std::function<void()> completed) {
    if (m_idfaManager) m_idfaManager->TryShowHardIDFAPopUp(completed);
}

// Maps to the manager's time-delay variant; the delay is the manager's own and can't be passed
// from here.
void Umbrella::CoreAccess::TryShowIDFAUsingTimeBomb(std::function<void()> completed) {
    if (m_idfaManager) m_idfaManager->TryShowUsingTimeDelay(completed);
}

// ---- network and input ----

bool Umbrella::CoreAccess::CheckForConnectionToPlay(std::function<void()> closedCallback) {
    // Answering false here would tell the caller a popup is open that nothing will ever close.
    if (!m_networkSettingsManager) return true;
    // The callback is moved to the manager and no copy stays here, so only the manager's side can
    // run it.
    return m_networkSettingsManager->CheckCanPlay(std::move(closedCallback));
}

bool Umbrella::CoreAccess::IsAirplaneMode() const {
    // False also when the network settings are missing, so it doesn't prove that there is a
    // connection.
    return m_networkSettingsManager && m_networkSettingsManager->IsInAirplaneMode();
}

bool Umbrella::CoreAccess::GetMouseButtonDown(int index) const {
    // The controller is a component that may be destroyed while this object lives, so the handle
    // is asked again on each call.
    const ZVInputController* input = m_inputController.Get();
    return input && input->GetMouseButtonDown(index);
}

bool Umbrella::CoreAccess::GetMouseButtonUp(int index) const {
    const ZVInputController* input = m_inputController.Get();
    return input && input->GetMouseButtonUp(index);
}

bool Umbrella::CoreAccess::GetMouseButton(int index) const {
    const ZVInputController* input = m_inputController.Get();
    return input && input->GetMouseButton(index);
}

// ---- web resources ----

void Umbrella::CoreAccess::CacheResource(std::string_view url, std::string_view resourceId,
                                         WebResourcesManager::IDelegate* del) {
    // The delegate goes on as a raw pointer, null included; this class neither keeps nor owns it.
    if (m_webResourcesManager) m_webResourcesManager->CacheResource(url, resourceId, del);
}

std::optional<std::string> Umbrella::CoreAccess::GetCachedResource(std::string_view url) const {
    // The address alone is the key for reading back; the resource id is needed only when caching.
    return m_webResourcesManager ? m_webResourcesManager->GetCachedResource(url) : std::nullopt;
}

void Umbrella::CoreAccess::RemoveCachedResource(std::string_view url) {
    if (m_webResourcesManager) m_webResourcesManager->RemoveUrlFromCachedList(url);
}

bool Umbrella::CoreAccess::IsResourceCached(std::string_view url) const {
    // The second argument is fixed to false here, so callers of the facade can't choose it.
    return m_webResourcesManager && m_webResourcesManager->IsResourceCached(url, false);
}

std::optional<std::string> Umbrella::CoreAccess::ContentHostURL() const {
    // Callers must test for none before appending a path to the address.
    if (!m_webResourcesManager) return std::nullopt;
    return m_webResourcesManager->ContentHostURL();
}

} // namespace ZVCore
