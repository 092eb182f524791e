// The splash popup: its logo's opacity follows a curve over the splash's length, then it closes itself.
// Needs eng_routines, eng_ui and eng_animation (the curve).
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/animation/TweenTrack.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

namespace eng {
class UIImage;
class UIText;
} // namespace eng

namespace ZVCore {

class SplashScreenUI : public PopUpBase {
public:
    // Editor-set.
    eng::Handle<eng::UIImage> m_logo;
    // The title under the logo fades with it (optional).
    eng::Handle<eng::UIText> m_title;
    // Opacity over the splash's normalised time [0, 1]; values are clamped to [0, 1].
    eng::TweenTrack<float> m_curve{{{0.0f, 1.0f}, {1.0f, 1.0f}}};

    // Starts the logo animation; the popup closes once `length` scaled seconds have passed.
    void InitSplash(float length);
    // Destroys the popup's object.
    void DestroySplash();

private:
    eng::Routine LerpLogoColour(float length);
};

} // namespace ZVCore
