// The kit's information popup: a message (by default the template's no-connection text) with a close
// button. Needs eng_ui.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/core/Handle.hpp"

#include <string_view>

namespace eng {
class UIText;
}

namespace ZVCore {

class PopUpInfo : public PopUpBase {
public:
    // Editor-set.
    eng::Handle<eng::UIText> m_bodyText;

    // A non-empty text replaces the body; otherwise the template's text stays.
    virtual void Init(std::string_view bodyText);
};

} // namespace ZVCore
