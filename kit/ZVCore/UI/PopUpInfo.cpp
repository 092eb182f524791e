/*
 * Writes the given text into the body label if its handle still resolves to one.
 */
#include "kit/ZVCore/UI/PopUpInfo.hpp"

#include "engine/ui/UIText.hpp"

#include <string>

namespace ZVCore {

void PopUpInfo::Init(std::string_view bodyText) {
    if (bodyText.empty()) return;
    if (eng::UIText* text = m_bodyText.Get()) text->SetText(std::string(bodyText));
}

} // namespace ZVCore
