// Scene component that configures the input controller: tracked fingers, blocking during ads and the
// popups that block input. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <vector>

namespace ZVCore {

class PopUpBase;

class CoreInputInterface : public eng::Component {
public:
    [[nodiscard]] std::int32_t GetMaxFingerCount() const noexcept { return m_maxFingerCount; }
    [[nodiscard]] bool GetStopInputDuringAds() const noexcept { return m_stopInputDuringAds; }
    [[nodiscard]] const std::vector<eng::Handle<PopUpBase>>& GetPopUpsToStopInput() const noexcept {
        return m_popUpsToStopInput;
    }

    // Editor-set.
    std::int32_t m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    // Opening a popup of the same class as any of these blocks input.
    std::vector<eng::Handle<PopUpBase>> m_popUpsToStopInput;
};

} // namespace ZVCore
