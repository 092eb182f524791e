// Typewriter text: shows a message letter by letter on a UI text, a one-letter rich-text tag pair
// (bold, italic) whole in one step, with the talk sound on every other letter. Needs eng_ui, eng_routines
// and the audio through Zorvel. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/ui/UIText.hpp"

#include <functional>
#include <string>

namespace ZVGameplay {

class TextWriter final : public eng::Component {
public:
    using Callback = std::function<void()>;

    // Stops any typing, clears the text and types `text`; `callback` once the last letter shows.
    void SetText(std::string text, Callback callback);
    // Shows the whole message at once; the interrupted typing's callback is not called.
    void FinishMessage();
    void ClearMessage();

    float m_letterPause = 0.015f;
    eng::Handle<eng::UIText> m_textComp;
    bool m_sound = false;

protected:
    void OnCreate() override;

private:
    eng::Routine Type(Callback callback);
    void Show(std::string text);
    [[nodiscard]] std::string Shown() const;

    std::string m_message;
};

} // namespace ZVGameplay
