/*
 * Builds popup interfaces out of plain UI objects: a frame first, then text and buttons parented
 * to the panel that the frame hands back. The builders return references into the object tree, so
 * a caller can restyle a part after adding it; the title is itself a restyled message. The grid
 * component stands apart from them and places its cells anew on each late update.
 */
#include "content/templates/PopupParts.hpp"

#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Misc/GameText.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace content {

std::string Text(const char* key) {
    return GameText(key);
}

// Hidden and null children take no slot, so hiding one closes the gap. With five cells, 3 columns
// and a pitch of 220 there are 2 rows: cell 4 gets column 1 - 1 = 0 and row 0.5 - 1 = -0.5, so it
// lands at (0, -110). A short last row keeps the columns of the rows above instead of being
// centred.
void ChildGrid::OnLateUpdate() {
    std::vector<eng::Object*> cells;
    for (int i = 0; i < Owner().ChildCount(); ++i)
        if (eng::Object* child = Owner().GetChild(i); child && child->ActiveSelf()) cells.push_back(child);
    // With zero columns the divisions below would divide by zero.
    if (cells.empty() || columns < 1) return;
    const int count = static_cast<int>(cells.size());
    // Fewer cells than columns are centred by their own number: two cells with 3 columns sit at x
    // -110 and 110.
    const int across = std::min(columns, count);
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        eng::UIRect& rect = eng::UIRect::Of(*cells[static_cast<std::size_t>(i)]);
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        const float column = static_cast<float>(i % columns) - static_cast<float>(across - 1) / 2.0f;
        const float row = static_cast<float>(rows - 1) / 2.0f - static_cast<float>(i / columns);
        rect.SetAnchoredPosition({column * pitch.x, row * pitch.y});
    }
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

// Once the anchors sit on the panel's top edge, the message's offsets no longer fit; the new ones
// leave a strip from 30 to 170 units below that edge, 140 high.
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
    // The label covers the whole button, so it must let touches through to the button beneath.
    text.SetRaycastTarget(false);
    return button;
}

} // namespace content
