/*
 * Looks up the store link at the moment the button is pressed, so a link that arrives after the
 * popup was shown still works.
 */
#include "kit/ZVServer/Player/PopupForceUpgrade.hpp"

#include "engine/device/OpenUrl.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include <optional>
#include <string>

namespace ZVServer::Player {

void PopupForceUpgrade::OnUpgradePressed() {
    ZVCore::Umbrella::GameSettingsAccess* settings = ZVCore::Umbrella::GameSettings();
    if (!settings) return;
    const std::optional<std::string> url = settings->GetAppStoreAndroidURL();
    if (url && !url->empty()) eng::OpenUrl(*url);
}

} // namespace ZVServer::Player
