/*
 * Puts the localised text of a key into the UI text on the same object and then tells the
 * delegate. SetText and OnCreate both go through Lookup, which remembers the last key to skip
 * repeated work.
 */
#include "kit/ZVLocalisation/Localisation/UITextLookup.hpp"

#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"

namespace ZVLocalisation::Localisation {

void UITextLookup::SetText(std::string_view key) {
    m_stringKey = key;
    Lookup();
}

void UITextLookup::SetDelegate(IDelegate* delegate) {
    m_delegate = delegate;
    m_delegateComponent = eng::Handle<eng::Component>(dynamic_cast<eng::Component*>(delegate));
}

void UITextLookup::OnCreate() {
    Lookup();
}

void UITextLookup::Lookup() {
    // Both keys start empty, so a component without a key leaves the UI text as it is.
    if (m_stringKey == m_prevStringKey) return;
    ZVCore::Umbrella::LocalisationAccess* localisation = ZVCore::Umbrella::Localisation();
    const std::string text = localisation ? localisation->GetLocalisedString(m_stringKey) : std::string();
    // This platform has no 3D text meshes: the UI text is the only target.
    if (eng::UIText* uiText = GetComponent<eng::UIText>()) uiText->SetText(text);
    if (IDelegate* delegate = GetDelegate()) delegate->OnTextLocalised();
    m_prevStringKey = m_stringKey;
}

UITextLookup::IDelegate* UITextLookup::GetDelegate() const {
    // Generation 0 means the delegate is not a component; its lifetime is not tracked, so its
    // owner must clear it with SetDelegate(nullptr) before destroying it.
    if (m_delegateComponent.Id().generation != 0 && !m_delegateComponent.Get()) return nullptr;
    return m_delegate;
}

} // namespace ZVLocalisation::Localisation
