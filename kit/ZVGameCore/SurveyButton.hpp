// The survey button: shown only when the survey may show; pressed, it opens the survey, or the
// no-connection popup when offline. Needs eng_core and the facade's game-core area.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVGameCore {

class SurveyButton : public eng::Component {
public:
    void ButtonGiveFeedbackPressed();

protected:
    void OnFirstFrame() override;
};

} // namespace ZVGameCore
