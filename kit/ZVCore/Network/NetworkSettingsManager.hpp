// The "can play" check behind the force-connection popup, and airplane mode. Plain object owned by
// start-up. Needs eng_device, the core facade (use statistics as saved, the settings document) and the
// core UI (the popup template of its interface component).
#pragma once

#include "engine/core/Handle.hpp"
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

    NetworkSettingsManager();
    ~NetworkSettingsManager();

    // Keeps the core UI interface component (the popup's template) and makes the network settings.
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
    std::unique_ptr<NetworkSettings> m_settings;
    eng::Handle<CoreUIInterface> m_delegate;
};

} // namespace ZVCore
