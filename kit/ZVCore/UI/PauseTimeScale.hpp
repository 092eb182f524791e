// Pauses scaled time while at least one of these components exists: creation sets the time scale to 0,
// the destruction of the last one sets it back to 1. Needs eng_core and the engine clock.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/StaticRegistry.hpp"

namespace ZVCore {

class PauseTimeScale : public eng::Component {
public:
    // Pausers alive now (created and not yet destroyed).
    [[nodiscard]] static int PauseCount() noexcept { return m_pauseCount; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static int m_pauseCount;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVCore
