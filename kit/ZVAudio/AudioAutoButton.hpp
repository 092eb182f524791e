// Plays the sound list's automatic click for presses on UI controls, after each frame's updates. Put it
// on any persistent object. Needs eng_ui and the facade's audio area.
#pragma once

#include "engine/core/Component.hpp"

#include <string_view>

namespace ZVAudio {

class AudioAutoButton : public eng::Component {
public:
    // Controls with this tag stay silent.
    static constexpr std::string_view IGNORE_TAG = "DontTriggerAutoButtonSound";

protected:
    void OnLateUpdate() override;
};

} // namespace ZVAudio
