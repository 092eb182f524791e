// Glue to the location-data SDK: on the run's first settings document it starts recording when the
// settings allow the player's region. The API key is a setting. Needs the SDK simulator and the core and
// settings facade areas.
#pragma once

#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZVCore {

// The SDK's recorder object.
class ZVGeoviaAndroidNative {
public:
    // Starts recording with the app's activity and the API key.
    void Initialize();
};

class ZVGeoviaNativeWrapper {
public:
    ZVGeoviaNativeWrapper();

private:
    std::unique_ptr<ZVGeoviaAndroidNative> m_geoviaAndroidNative;
};

class GeoviaManager {
public:
    GeoviaManager();
    ~GeoviaManager();

    // Where the settings come from; the facade's settings area unless set (tests).
    std::function<std::optional<Umbrella::GameSettingsAccess::GeoviaValues>()> m_settingsSource;

    // The first call decides for the run; later ones change nothing.
    void HandleGameSettingsUpdated();
    [[nodiscard]] bool IsStarted() const noexcept { return m_wrapper != nullptr; }

private:
    bool m_decided = false;
    std::unique_ptr<ZVGeoviaNativeWrapper> m_wrapper;
};

} // namespace ZVCore
