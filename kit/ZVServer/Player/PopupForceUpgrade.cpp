#include "kit/ZVServer/Player/PopupForceUpgrade.hpp"

#include "engine/device/OpenUrl.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include <optional>
#include <string>

namespace ZVServer::Player {
namespace {

// The settings' "links.appstoreAndroidURL", read through the settings area once it offers the link.
template <class Access> std::optional<std::string> AppStoreURL(Access& settings) {
    if constexpr (requires { settings.GetAppStoreAndroidURL(); })
        return settings.GetAppStoreAndroidURL();
    else
        return std::nullopt;
}

} // namespace

void PopupForceUpgrade::OnUpgradePressed() {
    ZVCore::Umbrella::GameSettingsAccess* settings = ZVCore::Umbrella::GameSettings();
    if (!settings) return;
    const std::optional<std::string> url = AppStoreURL(*settings);
    if (url && !url->empty()) eng::OpenUrl(*url);
}

} // namespace ZVServer::Player
