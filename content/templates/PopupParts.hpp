// The parts the popup templates share: a dimmed backdrop with a centred panel, a message, and a
// labelled button. Needs eng_ui.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/UIText.hpp"

#include <functional>
#include <string>

#include <glm/vec2.hpp>

namespace content {

// Places the active children of its object in rows of `columns`, `pitch` apart, centred on the object
// (component): for cells a popup adds at run time.
class ChildGrid final : public eng::Component {
public:
    int columns = 3;
    glm::vec2 pitch{220.0f, 220.0f};

protected:
    void OnLateUpdate() override;
};

// A dimmed full-screen backdrop that swallows touches, and a centred panel on it.
eng::Object& BuildPopupFrame(const char* name, eng::Object*& panel, float panelHeight = 560.0f);
// The panel's message, in its upper part.
eng::UIText& AddPopupMessage(eng::Object& panel, const std::string& message);
// A title in a strip along the panel's top, for panels whose buttons fill the rest.
eng::UIText& AddPopupTitle(eng::Object& panel, const std::string& title);
// The text of a localisation key in the current language (a key without one shows as itself).
[[nodiscard]] std::string Text(const char* key);
// A labelled button, by default at the bottom of the panel.
eng::Object& AddPopupButton(eng::Object& panel, const char* name, const char* label,
                            std::function<void()> onClick, glm::vec2 position = {0.0f, 110.0f});

} // namespace content
