/*
 * Stores the name and target a label is given and, late in each frame, passes them with the cached
 * canvas to the placement helper. Init may run before or after the first frame.
 */
#include "game/UI/UnitHUD.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIText.hpp"
#include "game/UI/DeathIconDisplayer.hpp"

void UnitHUD::SetNameText(eng::UIText* text) {
    m_nameText = text;
}

void UnitHUD::Init(eng::Object* target, std::string_view name, bool isEnabled) {
    SetName(name);
    m_target = target;
    Owner().SetActive(isEnabled);
}

void UnitHUD::SetName(std::string_view name) {
    m_name.assign(name);
    if (eng::UIText* text = m_nameText.Get()) text->SetText(m_name);
}

void UnitHUD::OnFirstFrame() {
    // Looked up once, so moving the label to another canvas later goes unnoticed.
    m_canvas = GetComponentInParent<eng::Canvas>(true);
}

void UnitHUD::OnLateUpdate() {
    // After every frame's updates, so the label sits where the soldier was drawn.
    PlaceOverTarget(Owner(), m_target.Get(), m_canvas.Get(), m_offscreenPos);
}
