#include "content/templates/PopupParts.hpp"

#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Misc/GameText.hpp"

#include <utility>

namespace content {

std::string Text(const char* key) {
    return GameText(key);
}

eng::Object& BuildPopupFrame(const char* name, eng::Object*& panel, float panelHeight) {
    eng::Object& root = eng::Object::Create(name);
    eng::UIRect::Of(root).Stretch();
    root.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 0.6f});
    panel = &eng::Object::Create("Panel", &root);
    eng::UIRect::Of(*panel).SetSizeDelta({860.0f, panelHeight});
    panel->AddComponent<eng::UIImage>().SetColour({0.16f, 0.18f, 0.24f, 1.0f});
    return root;
}

eng::UIText& AddPopupMessage(eng::Object& panel, const std::string& message) {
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

eng::UIText& AddPopupTitle(eng::Object& panel, const std::string& title) {
    eng::UIText& text = AddPopupMessage(panel, title);
    eng::UIRect& rect = eng::UIRect::Of(text.Owner());
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetOffsetMin({40.0f, -170.0f});
    rect.SetOffsetMax({-40.0f, -30.0f});
    return text;
}

eng::Object& AddPopupButton(eng::Object& panel, const char* name, const char* label,
                            std::function<void()> onClick, glm::vec2 position) {
    eng::Object& button = eng::Object::Create(name, &panel);
    eng::UIRect& buttonRect = eng::UIRect::Of(button);
    buttonRect.SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    buttonRect.SetSizeDelta({360.0f, 130.0f});
    buttonRect.SetAnchoredPosition(position);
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
    return button;
}

} // namespace content
