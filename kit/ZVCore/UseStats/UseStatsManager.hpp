// Counters and clocks of boots, sessions, plays and ad time that other modules pace themselves by.
// Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <cstdint>

namespace ZVCore {

class SaveDataManager;

// Least form: filled in with use statistics.
class UseStatsManager {
public:
    // Raised with each full-screen ad's display time (ms).
    static eng::Event<std::int64_t> OnAdDisplayedDurationEvent;
    static void SendAdDisplayedDurationEvent(std::int64_t adWatchedTime);

    void Initialise(SaveDataManager* saveDataManager) { m_saveDataManager = saveDataManager; }
    void DoOnApplicationPause(bool paused);
    // Whether the analytics session changed since the figures were last updated.
    bool CheckSessionIDChanged();
    [[nodiscard]] std::int32_t GetNumberOfBoots() const { return 0; }

private:
    SaveDataManager* m_saveDataManager = nullptr;
};

} // namespace ZVCore
