#include "kit/ZVCore/Input/ZVInputController.hpp"

#include "kit/ZVCore/Input/CoreInputInterface.hpp"

namespace ZVCore {

void ZVInputController::Initialise(CoreInputInterface* inputInterface) {
    if (!inputInterface) return;
    m_maxFingerCount = inputInterface->GetMaxFingerCount();
    m_stopInputDuringAds = inputInterface->GetStopInputDuringAds();
}

bool ZVInputController::GetMouseButtonDown(int /*fingerIndex*/) const {
    return false;
}

bool ZVInputController::GetMouseButtonUp(int /*fingerIndex*/) const {
    return false;
}

bool ZVInputController::GetMouseButton(int /*fingerIndex*/) const {
    return false;
}

} // namespace ZVCore
