// The facade's core area: save data, the start-up popup queue, use statistics, device settings, local
// notifications, the core UI, input, network settings, ad-tracking consent and web resources. Concrete:
// every manager it reaches lives in the core. Needs the save data manager (its templates are used here).
#pragma once

#include "engine/core/Handle.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Canvas;
}

namespace ZVCore {

class Umbrella::CoreAccess {
public:
    CoreAccess(SaveDataManager* saveDataManager, ZVCore::EventsQueue* eventsQueue,
               UseStatsManager* useStatsManager, DeviceSettingsManager* deviceSettingsManager,
               LocalPushNotificationManager* localPushNotificationManager, CoreUI* coreUI,
               NetworkSettingsManager* networkSettingsManager, WebResourcesManager* webResourcesManager,
               ZVInputController* inputController, ZVIDFAManager* idfaManager);

    // Save data by data key; an empty sub-key means none. Without save data reads give the default and
    // writes are dropped.
    [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t defaultValue,
                                      std::string_view subKey = {}) const;
    [[nodiscard]] std::int64_t GetLong(std::string_view key, std::int64_t defaultValue,
                                       std::string_view subKey = {}) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue,
                                        std::string_view subKey = {}) const;
    [[nodiscard]] bool GetBool(std::string_view key, bool defaultValue, std::string_view subKey = {}) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue,
                                 std::string_view subKey = {}) const;
    void SetInt(std::string_view key, std::int32_t value, std::string_view subKey = {});
    void SetLong(std::string_view key, std::int64_t value, std::string_view subKey = {});
    void SetString(std::string_view key, std::string_view value, std::string_view subKey = {});
    void SetBool(std::string_view key, bool value, std::string_view subKey = {});
    void SetFloat(std::string_view key, float value, std::string_view subKey = {});

    template <class T>
    [[nodiscard]] std::vector<T> GetList(std::string_view key, std::string_view subKey = {}) const {
        if (!m_saveDataManager) return {};
        return m_saveDataManager->GetList<T>(key, subKey);
    }
    template <class T>
    void SetList(std::string_view key, const std::vector<T>& list, std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetList<T>(key, subKey, list);
    }
    template <class K, class V>
    [[nodiscard]] std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey = {}) const {
        if (!m_saveDataManager) return {};
        return m_saveDataManager->GetDictionary<K, V>(key, subKey);
    }
    template <class K, class V>
    void SetDictionary(std::string_view key, const std::map<K, V>& dictionary, std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetDictionary<K, V>(key, subKey, dictionary);
    }

    void DeleteKey(std::string_view key, std::string_view subKey = {});
    // Writes every changed bucket now.
    void SaveBucketData();
    [[nodiscard]] bool BucketKeyExists(std::string_view key) const;

    [[nodiscard]] ZVCore::EventsQueue* EventsQueue() const noexcept { return m_eventsQueue; }
    [[nodiscard]] UseStatsManager* GetUseStats() const noexcept { return m_useStatsManager; }

    // Device settings; "" without them.
    [[nodiscard]] std::string DeviceGetLanguageCode() const;
    // The backend's two-letter country when there is one, else the device's region; none when both are
    // missing.
    [[nodiscard]] std::optional<std::string> DeviceGetRegion() const;
    // The backend player's country code when it has exactly two characters.
    [[nodiscard]] std::optional<std::string> GetGeoLocation() const;

    void CreateLocalPushNotification(std::int64_t delayMilliseconds, std::string_view title,
                                     std::string_view body, std::string_view customData);

    void ShowPopUpInfo(std::function<void()> closedCallback, std::string_view bodyText);
    [[nodiscard]] eng::Canvas* GetCanvas() const;
    void SetCanvas(eng::Canvas* canvas);
    void SetCanvasDontDestroy();

    [[nodiscard]] bool IsIDFAHardPopUpAvailable() const;
    [[nodiscard]] bool IsIDFASoftPopUpAvailable() const;
    [[nodiscard]] bool IsIDFAAnswered() const;
    [[nodiscard]] bool IsIDFARejected() const;
    void TryShowIDFASoftPopUp(std::function<void()> completed);
    void TryShowIDFAHardPopUp(std::function<void()> completed);
    void TryShowIDFAUsingTimeBomb(std::function<void()> completed);

    // Whether play may go on; when not, the connection popup is open and calls `closedCallback` when
    // it closes. Without network settings play goes on (nothing could show the popup or call back).
    [[nodiscard]] bool CheckForConnectionToPlay(std::function<void()> closedCallback);
    [[nodiscard]] bool IsAirplaneMode() const;

    // Finger or button states this frame; false without an input controller.
    [[nodiscard]] bool GetMouseButtonDown(int index) const;
    [[nodiscard]] bool GetMouseButtonUp(int index) const;
    [[nodiscard]] bool GetMouseButton(int index) const;

    void CacheResource(std::string_view url, std::string_view resourceId,
                       WebResourcesManager::IDelegate* del);
    [[nodiscard]] std::optional<std::string> GetCachedResource(std::string_view url) const;
    // Forgets a cached resource (a damaged or refused file is fetched again next time).
    void RemoveCachedResource(std::string_view url);
    [[nodiscard]] bool IsResourceCached(std::string_view url) const;
    // The content host's base address (ends in a slash); none without the web-resource cache.
    [[nodiscard]] std::optional<std::string> ContentHostURL() const;

private:
    SaveDataManager* m_saveDataManager;
    ZVCore::EventsQueue* m_eventsQueue;
    UseStatsManager* m_useStatsManager;
    // Components: these read as missing once their objects are destroyed.
    eng::Handle<DeviceSettingsManager> m_deviceSettingsManager;
    LocalPushNotificationManager* m_localPushNotificationManager;
    CoreUI* m_coreUI;
    eng::Handle<ZVInputController> m_inputController;
    NetworkSettingsManager* m_networkSettingsManager;
    ZVIDFAManager* m_idfaManager;
    WebResourcesManager* m_webResourcesManager;
};

} // namespace ZVCore
