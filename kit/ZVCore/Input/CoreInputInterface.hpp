// Scene component that configures the input controller: tracked fingers, blocking during ads and the
// popup classes whose opening blocks input. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace ZVCore {

class PopUpBase;

class CoreInputInterface : public eng::Component {
public:
    [[nodiscard]] std::int32_t GetMaxFingerCount() const noexcept { return m_maxFingerCount; }
    [[nodiscard]] bool GetStopInputDuringAds() const noexcept { return m_stopInputDuringAds; }
    [[nodiscard]] const std::vector<std::type_index>& GetPopUpsToStopInput() const noexcept {
        return m_popUpsToStopInput;
    }

    // Opening a popup of class T blocks input while it is open.
    template <class T> void AddPopUpToStopInput() {
        static_assert(std::is_base_of_v<PopUpBase, T>, "only popups block input");
        m_popUpsToStopInput.emplace_back(typeid(T));
    }

    // Editor-set.
    std::int32_t m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    // Popup classes, not popup objects: what counts is the class of the popup that opens.
    std::vector<std::type_index> m_popUpsToStopInput;
};

} // namespace ZVCore
