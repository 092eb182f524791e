// The kit's message popups: the information popup (a message and an OK button), the no-connection popup
// (a message only; it closes itself when the connection is back) and the app-update popup the backend
// client shows on a version error (a message and a button to the store page).
#include "content/templates/KitTemplates.hpp"

#include "kit/ZVCore/UI/PopUpForceConnection.hpp"
#include "kit/ZVCore/UI/PopUpInfo.hpp"
#include "kit/ZVServer/Player/PopupForceUpgrade.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

#include <functional>
#include <string>

namespace content {
namespace {

// A dimmed full-screen backdrop that swallows touches, and a centred panel on it.
eng::Object& BuildFrame(const char* name, eng::Object*& panel) {
    eng::Object& root = eng::Object::Create(name);
    eng::UIRect::Of(root).Stretch();
    root.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.6f});
    panel = &eng::Object::Create("Panel", &root);
    eng::UIRect::Of(*panel).SetSizeDelta({860.0f, 560.0f});
    panel->AddComponent<eng::UIImage>().SetColour({0.16f, 0.18f, 0.24f, 1.0f});
    return root;
}

eng::UIText& AddMessage(eng::Object& panel, const std::string& message) {
    eng::Object& body = eng::Object::Create("Body", &panel);
    eng::UIRect& rect = eng::UIRect::Of(body);
    rect.SetAnchors({0.0f, 0.35f}, {1.0f, 1.0f});
    rect.SetOffsetMin({40.0f, 0.0f});
    rect.SetOffsetMax({-40.0f, -40.0f});
    auto& text = body.AddComponent<eng::UIText>();
    text.SetText(message);
    text.SetFontSize(54.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.95f, 0.95f, 0.95f, 1.0f});
    text.SetRaycastTarget(false);
    return text;
}

// A labelled button at the bottom of the panel.
void AddButton(eng::Object& panel, const char* name, const char* label, std::function<void()> onClick) {
    eng::Object& button = eng::Object::Create(name, &panel);
    eng::UIRect& buttonRect = eng::UIRect::Of(button);
    buttonRect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    buttonRect.SetSizeDelta({360.0f, 130.0f});
    buttonRect.SetAnchoredPosition({0.0f, 110.0f});
    button.AddComponent<eng::UIImage>().SetColour({0.95f, 0.78f, 0.30f, 1.0f});
    button.AddComponent<eng::UIButton>().AddOnClick(std::move(onClick));
    eng::Object& labelObject = eng::Object::Create("Label", &button);
    eng::UIRect::Of(labelObject).Stretch();
    auto& text = labelObject.AddComponent<eng::UIText>();
    text.SetText(label);
    text.SetFontSize(60.0f);
    text.SetAlignment(eng::HorizontalAlign::Centre, eng::VerticalAlign::Middle);
    text.SetColour({0.1f, 0.1f, 0.1f, 1.0f});
    text.SetRaycastTarget(false);
}

eng::Object& BuildInfoPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildFrame("PopUpInfo", panel);
    auto& popup = root.AddComponent<ZVCore::PopUpInfo>();
    popup.m_bodyText = AddMessage(*panel, "No internet connection.\nPlease try again later.");
    const eng::Handle<ZVCore::PopUpInfo> target(popup);
    AddButton(*panel, "OkButton", "OK", [target] {
        if (ZVCore::PopUpInfo* info = target.Get()) info->OnClosedPopUpPressed();
    });
    return root;
}

eng::Object& BuildForceUpgradePopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildFrame("PopupForceUpgrade", panel);
    auto& popup = root.AddComponent<ZVServer::Player::PopupForceUpgrade>();
    AddMessage(*panel, "A new version is available.\nPlease update to keep playing.");
    const eng::Handle<ZVServer::Player::PopupForceUpgrade> target(popup);
    AddButton(*panel, "UpdateButton", "Update", [target] {
        if (ZVServer::Player::PopupForceUpgrade* upgrade = target.Get()) upgrade->OnUpgradePressed();
    });
    return root;
}

eng::Object& BuildForceConnectionPopUp() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildFrame("PopUpForceConnection", panel);
    root.AddComponent<ZVCore::PopUpForceConnection>();
    AddMessage(*panel, "No internet connection.\nPlease connect to keep playing.");
    return root;
}

} // namespace

void RegisterInfoPopUpTemplates() {
    eng::Templates::Register(INFO_POPUP_TEMPLATE, BuildInfoPopUp);
    eng::Templates::Register(FORCE_CONNECTION_POPUP_TEMPLATE, BuildForceConnectionPopUp);
    eng::Templates::Register(FORCE_UPGRADE_POPUP_TEMPLATE, BuildForceUpgradePopUp);
}

} // namespace content
