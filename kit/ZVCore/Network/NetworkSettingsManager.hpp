// The "can play" check behind the force-connection popup, airplane mode, and the watch that tells when the
// device's connection comes back. Plain object owned by start-up; the watch runs on CoroutineHelper.
// Needs eng_device, eng_routines, the core facade (use statistics as saved, the settings document) and the
// core UI (the popup template of its interface component).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Network/NetworkSettings.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace ZVCore {

class CoreUIInterface;

class NetworkSettingsManager {
public:
    // What the check compares against the settings' thresholds.
    struct PlayCounts {
        std::int32_t games = 0;
        std::int32_t boots = 0;
        std::int32_t sessions = 0;
    };
    struct ForceConnectionRule {
        bool enabled = false;
        std::int32_t showAfterXGames = 0;
        std::int32_t showAfterXBoots = 0;
        std::int32_t showAfterXSessions = 0;
    };

    // Seconds of real time between two looks at the device's reachability.
    static constexpr double CONNECTION_CHECK_SECONDS = 0.5;

    // Raised when the device reports the network reachable again after it was not.
    static inline eng::Event<> OnConnectionRestored{eng::STATIC_HUB,
                                                    "NetworkSettingsManager.OnConnectionRestored"};

    NetworkSettingsManager();
    ~NetworkSettingsManager();
    NetworkSettingsManager(const NetworkSettingsManager&) = delete;
    NetworkSettingsManager& operator=(const NetworkSettingsManager&) = delete;

    // Keeps the core UI interface component (the popup's template), makes the network settings and
    // starts watching the connection.
    void Initialise(CoreUIInterface* del);

    [[nodiscard]] bool IsInAirplaneMode() const;
    // True when play may go on. False only when the device is offline, the settings ask for a connection
    // and the counts reach every threshold: the force-connection popup is then open and calls
    // `closeCallback` when it closes. A popup that cannot be shown lets play go on.
    [[nodiscard]] bool CheckCanPlay(std::function<void()> closeCallback);

    [[nodiscard]] NetworkSettings* Settings() const noexcept { return m_settings.get(); }

    // Whether an offline device must connect before playing: the rule is on and no count is below its
    // threshold.
    [[nodiscard]] static bool RequiresConnection(const ForceConnectionRule& rule, const PlayCounts& counts);
    // The total plays, boots and sessions as use statistics saved them (0 without save data).
    [[nodiscard]] static PlayCounts CurrentPlayCounts();

private:
    static eng::Routine WatchConnection(std::weak_ptr<NetworkSettingsManager*> self);

    std::unique_ptr<NetworkSettings> m_settings;
    eng::Handle<CoreUIInterface> m_delegate;
    // The watch holds a weak copy; it reads empty once the manager is gone.
    std::shared_ptr<NetworkSettingsManager*> m_self = std::make_shared<NetworkSettingsManager*>(this);
    eng::RoutineHandle m_watch;
};

} // namespace ZVCore
