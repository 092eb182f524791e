#include "kit/ZVCore/Glue/CircletManager.hpp"

#include "engine/sdk/SocialSdk.hpp"

namespace ZVCore {

CircletManager::CircletManager() : m_self(std::make_shared<CircletManager*>(this)) {
    eng::sdk::SocialSdk::Init([self = std::weak_ptr<CircletManager*>(m_self)] {
        if (!self.expired() && eng::sdk::SocialSdk::IsInitialized()) eng::sdk::SocialSdk::ActivateApp();
    });
}

CircletManager::~CircletManager() = default;

void CircletManager::DoOnApplicationPause(bool paused) {
    if (!paused && eng::sdk::SocialSdk::IsInitialized()) eng::sdk::SocialSdk::ActivateApp();
}

} // namespace ZVCore
