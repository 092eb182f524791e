#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"

namespace ZVCore {

void NetworkSettingsManager::Initialise(CoreUIInterface* /*del*/) {
    m_settings = std::make_unique<NetworkSettings>();
}

bool NetworkSettingsManager::IsInAirplaneMode() const {
    return m_settings && m_settings->IsAirplaneMode();
}

bool NetworkSettingsManager::CheckCanPlay(std::function<void()> /*closeCallback*/) {
    return true;
}

} // namespace ZVCore
