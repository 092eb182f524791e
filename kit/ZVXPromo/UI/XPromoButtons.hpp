// The creative player's on-screen controls, as components of the stage templates: the count-down skip and
// close buttons (a number and a filling ring that give way to the button when the time is up), the duration
// count-down, the audio toggle and the information button with its privacy panel. Count-downs run on
// unscaled time, so they go on while the stage holds the game's time scale at 0. Presses are raised on
// `XPromoDisplayDriverEvents`. Needs eng_core and eng_ui.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <string>

namespace eng {
class Object;
class UIButton;
class UIImage;
class UIText;
} // namespace eng

namespace ZVXPromo::UI {

class BaseTimerCount : public eng::Component {
public:
    // Editor-set: the fill image's object, the number's object and the button's object (hidden until the
    // count-down ends).
    eng::Handle<eng::Object> m_timerSprite;
    eng::Handle<eng::Object> m_timerText;
    eng::Handle<eng::Object> m_button;

    // Counts down from the full time.
    void StartTimer();
    void SetTotalTime(float seconds);
    void SetTimeRemaining(float seconds) noexcept { m_timeRemaining = seconds; }
    // Pauses (false) or resumes (true) the count-down.
    void EnableTimer(bool enable) noexcept { m_startTime = enable; }

    [[nodiscard]] bool IsCounting() const noexcept { return m_startTime; }
    [[nodiscard]] float FullTime() const noexcept { return m_fullTime; }
    [[nodiscard]] float TimeRemaining() const noexcept { return m_timeRemaining; }
    // The number shown for a remaining time: whole seconds rounded up, "5" at 4.5 s and "1" at 0.2 s.
    [[nodiscard]] static std::string TimeText(float remaining);

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    // Start-up, once the component starts: finds the text, fill and button components and listens to the
    // button.
    virtual void Setup();
    // The press of the button when the count-down has ended.
    virtual void OnClickExit() = 0;

    eng::Handle<eng::UIText> m_textComponent;
    eng::Handle<eng::UIImage> m_imageComponent;
    eng::Handle<eng::UIButton> m_buttonComponent;

private:
    void DisplayTime(float remaining);

    bool m_startTime = false;
    float m_fullTime = 10.0f;
    float m_timeRemaining = 0.0f;
};

// Skips the stage.
class SkipCounterController final : public BaseTimerCount {
protected:
    void OnClickExit() override;
};

// Closes the creative.
class CloseCounterController final : public BaseTimerCount {
protected:
    void OnClickExit() override;
};

// A stage's duration limit: counts down and raises `OnDurationTimerEndedEvent` once at 0.
class DurationTimer final : public eng::Component {
public:
    void StartTimer(float seconds);
    void EnableTimer(bool enable) noexcept { m_startTime = enable; }

    [[nodiscard]] bool IsCounting() const noexcept { return m_startTime; }
    [[nodiscard]] float TimeRemaining() const noexcept { return m_timeRemaining; }

protected:
    void OnUpdate() override;

private:
    float m_timeRemaining = 0.0f;
    bool m_startTime = false;
    float m_fullTime = 10.0f;
};

// The information button: a press shows or hides the privacy panel; the panel's button opens the policy
// (the stage listens to it).
class InfoButtonController final : public eng::Component {
public:
    // Editor-set.
    eng::Handle<eng::Object> m_policyObject;
    eng::Handle<eng::UIButton> m_policyClickButton;

    void OpenPolicy();
    [[nodiscard]] eng::UIButton* GetPolicyClickButton() const;
    [[nodiscard]] bool PolicyShown() const noexcept { return m_policyIsEnabled; }

private:
    bool m_policyIsEnabled = false;
};

// The audio toggle: flips the sound of the stage's video and shows the matching icon.
class AdAudioController final : public eng::Component {
public:
    // Editor-set: the two icons.
    eng::Handle<eng::Object> m_AudioOnGB;
    eng::Handle<eng::Object> m_AudioOffGB;

    void ToggleAudio();
    [[nodiscard]] bool IsAudioEnabled() const noexcept { return m_isAudioEnabled; }

private:
    bool m_isAudioEnabled = true;
};

} // namespace ZVXPromo::UI
