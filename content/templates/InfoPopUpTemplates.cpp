// The kit's message popups: the information popup (a message and an OK button), the no-connection popup
// (a message only; it closes itself when the connection is back) and the app-update popup the backend
// client shows on a version error (a message and a button to the store page).
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"

#include "kit/ZVCore/UI/PopUpForceConnection.hpp"
#include "kit/ZVCore/UI/PopUpInfo.hpp"
#include "kit/ZVServer/Player/PopupForceUpgrade.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Misc/LocalisationKeys.hpp"

#include <string>

namespace content {
namespace {

eng::Object& BuildInfoPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpInfo", panel);
    auto& popup = root.AddComponent<ZVCore::PopUpInfo>();
    popup.m_bodyText = AddPopupMessage(*panel, Text(LocalisationKeys::PopupNoConnection_NoConnection));
    const eng::Handle<ZVCore::PopUpInfo> target(popup);
    AddPopupButton(*panel, "OkButton", Text(LocalisationKeys::Generic_Ok).c_str(), [target] {
        if (ZVCore::PopUpInfo* info = target.Get()) info->OnClosedPopUpPressed();
    });
    return root;
}

eng::Object& BuildForceUpgradePopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopupForceUpgrade", panel);
    auto& popup = root.AddComponent<ZVServer::Player::PopupForceUpgrade>();
    AddPopupMessage(*panel, Text(LocalisationKeys::ForceUpgrade_Body));
    const eng::Handle<ZVServer::Player::PopupForceUpgrade> target(popup);
    AddPopupButton(*panel, "UpdateButton", Text(LocalisationKeys::ForceUpgrade_Button).c_str(), [target] {
        if (ZVServer::Player::PopupForceUpgrade* upgrade = target.Get()) upgrade->OnUpgradePressed();
    });
    return root;
}

eng::Object& BuildForceConnectionPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("PopUpForceConnection", panel);
    root.AddComponent<ZVCore::PopUpForceConnection>();
    AddPopupMessage(*panel, Text(LocalisationKeys::PopupNoConnection_ConnectToPlay));
    return root;
}

} // namespace

void RegisterInfoPopUpTemplates() {
    eng::Templates::Register(INFO_POPUP_TEMPLATE, BuildInfoPopUp);
    eng::Templates::Register(FORCE_CONNECTION_POPUP_TEMPLATE, BuildForceConnectionPopUp);
    eng::Templates::Register(FORCE_UPGRADE_POPUP_TEMPLATE, BuildForceUpgradePopUp);
}

} // namespace content
