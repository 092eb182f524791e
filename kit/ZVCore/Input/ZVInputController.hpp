// Component on the persistent object "ZVInputController": finger and button state per frame, blocked
// while a full-screen ad or a listed popup shows. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>

namespace ZVCore {

class CoreInputInterface;

// Least form: filled in with input.
class ZVInputController : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "ZVInputController";

    // Copies the interface's settings.
    void Initialise(CoreInputInterface* inputInterface);

    [[nodiscard]] bool GetMouseButtonDown(int fingerIndex) const;
    [[nodiscard]] bool GetMouseButtonUp(int fingerIndex) const;
    [[nodiscard]] bool GetMouseButton(int fingerIndex) const;
    [[nodiscard]] bool ShowingPopUp() const { return false; }

private:
    std::int32_t m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
};

} // namespace ZVCore
