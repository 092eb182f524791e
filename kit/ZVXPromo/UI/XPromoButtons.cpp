/*
 * Runs the count-downs and toggles of the ad stage's controls. A start call fills the remaining
 * time and sets the running flag, the frame update spends that time while the flag is set, and the
 * end either swaps the number for the button or raises an event. Skip, close, audio and duration
 * results leave as display driver events, so these components need no reference to the stage.
 */
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVXPromo/Events/XPromoDisplayDriverEvents.hpp"

#include <cmath>
#include <string>

namespace ZVXPromo::UI {

using Events::XPromoDisplayDriverEvents;

void BaseTimerCount::StartTimer() {
    m_timeRemaining = m_fullTime;
    m_startTime = true;
}

void BaseTimerCount::SetTotalTime(float seconds) {
    m_fullTime = seconds;
}

// Adding one before the floor keeps a started second on show: 2.3 becomes 3.3 and shows 3. The
// remainder keeps the number below 60.
std::string BaseTimerCount::TimeText(float remaining) {
    return std::to_string(static_cast<long>(std::floor(std::fmod(remaining + 1.0f, 60.0f))));
}

void BaseTimerCount::OnFirstFrame() {
    Setup();
}

void BaseTimerCount::Setup() {
    if (eng::Object* text = m_timerText.Get()) m_textComponent = text->GetComponent<eng::UIText>();
    if (eng::Object* sprite = m_timerSprite.Get()) m_imageComponent = sprite->GetComponent<eng::UIImage>();
    if (eng::Object* button = m_button.Get()) m_buttonComponent = button->GetComponent<eng::UIButton>();
    // The listener captures a handle instead of the raw pointer, so a press that arrives after the
    // timer is gone does nothing.
    if (eng::UIButton* button = m_buttonComponent.Get())
        button->AddOnClick([self = eng::Handle<BaseTimerCount>(this)] {
            if (BaseTimerCount* timer = self.Get()) timer->OnClickExit();
        });
}

void BaseTimerCount::OnUpdate() {
    if (!m_startTime) return;
    if (m_timeRemaining > 0.0f) {
        m_timeRemaining -= eng::Time::UnscaledDeltaTime();
        DisplayTime(m_timeRemaining);
        return;
    }
    // The frame that brings the time to zero or below has already returned above, so the swap
    // comes one update later. The reset drops the overshoot.
    m_timeRemaining = 0.0f;
    m_startTime = false;
    eng::Object* text = m_timerText.Get();
    eng::Object* button = m_button.Get();
    if (text && button) {
        text->SetActive(false);
        button->SetActive(true);
    }
}

void BaseTimerCount::DisplayTime(float remaining) {
    if (eng::UIText* text = m_textComponent.Get()) text->SetText(TimeText(remaining));
    // The ring shows the share of time left: 2.5 of 10 seconds fills 0.25. A full time of zero
    // gives an empty ring instead of a division by zero.
    if (eng::UIImage* image = m_imageComponent.Get())
        image->SetFillAmount(m_fullTime > 0.0f ? remaining / m_fullTime : 0.0f);
}

void SkipCounterController::OnClickExit() {
    XPromoDisplayDriverEvents::SendSkipButtonPressedEvent();
}

void CloseCounterController::OnClickExit() {
    XPromoDisplayDriverEvents::SendExitButtonPressedEvent();
}

void DurationTimer::StartTimer(float seconds) {
    m_fullTime = seconds;
    m_timeRemaining = seconds;
    m_startTime = true;
}

void DurationTimer::OnUpdate() {
    if (!m_startTime || m_timeRemaining <= 0.0f) return;
    m_timeRemaining -= eng::Time::UnscaledDeltaTime();
    if (m_timeRemaining > 0.0f) return;
    // The state is settled before the event goes out, so a listener that starts the timer again
    // keeps its new values.
    m_timeRemaining = 0.0f;
    m_startTime = false;
    XPromoDisplayDriverEvents::SendDurationTimerEndedEvent();
}

void InfoButtonController::OpenPolicy() {
    m_policyIsEnabled = !m_policyIsEnabled;
    if (eng::Object* panel = m_policyObject.Get()) panel->SetActive(m_policyIsEnabled);
}

eng::UIButton* InfoButtonController::GetPolicyClickButton() const {
    return m_policyClickButton.Get();
}

void AdAudioController::ToggleAudio() {
    m_isAudioEnabled = !m_isAudioEnabled;
    if (eng::Object* on = m_AudioOnGB.Get()) on->SetActive(m_isAudioEnabled);
    if (eng::Object* off = m_AudioOffGB.Get()) off->SetActive(!m_isAudioEnabled);
    XPromoDisplayDriverEvents::SendOnAudioButtonClickedEvent(m_isAudioEnabled);
}

} // namespace ZVXPromo::UI
