/*
 * Turns raw input into a sound switch, touch presses and swipes. Touch areas share one static
 * pressed flag, so Pressed() answers for all of them, and each press or release sets the flag
 * before raising the static event. Swipes are polled: a press stores its place and time, and the
 * release hands them to Swipe, which raises at most one direction.
 */
#include "kit/ZVGameplay/Widgets/InputWidgets.hpp"

#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace ZVGameplay {
namespace {

// The reset hook is registered once, on the first call, and puts the flag back to false when the
// registry runs it.
bool& PressedFlag() {
    static bool s_pressed = false;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("TouchArea", [] { s_pressed = false; });
    return s_pressed;
}

// Both vectors must have length 1. Rounding can lift their dot product just past 1, where acos
// gives NaN, hence the clamp.
float AngleDegrees(glm::vec2 a, glm::vec2 b) {
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) * 57.29578f;
}

} // namespace

void SoundToggleWidget::UpdateVisuals() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    const bool music = audio && audio->MusicEnabled();
    if (eng::Object* on = m_on.Get()) on->SetActive(music);
    if (eng::Object* off = m_off.Get()) off->SetActive(!music);
}

void SoundToggleWidget::OnMusicTooglePressed() {
    if (ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio()) {
        const bool enable = !audio->MusicEnabled();
        audio->SetMusicEnabled(enable);
        audio->SetSFXEnabled(enable);
    }
    UpdateVisuals();
}

bool TouchArea::Pressed() noexcept {
    return PressedFlag();
}

void TouchArea::OnPointerDown(const eng::PointerEvent& /*event*/) {
    PressedFlag() = true;
    SendInputEvent(PressType::DOWN);
}

void TouchArea::OnPointerUp(const eng::PointerEvent& /*event*/) {
    PressedFlag() = false;
    SendInputEvent(PressType::UP);
}

void TouchArea::OnUpdate() {
    if (!m_workInScreenTransition || !PressedFlag()) return;
    const eng::Input* input = eng::Input::Find();
    if (!input || !input->WentUp(0)) return;
    // Cleared before the event, so a listener that asks Pressed() sees the new state.
    PressedFlag() = false;
    SendInputEvent(PressType::UP);
    m_workInScreenTransition = false;
}

void SwipeDetector::OnUpdate() {
    const eng::Input* input = eng::Input::Find();
    if (!input) return;
    if (input->WentDown(0)) {
        m_startPos = input->Position(0);
        m_mouseDownTime = static_cast<float>(eng::Time::ScaledTime());
    }
    if (input->WentUp(0))
        Swipe(m_startPos, input->Position(0), static_cast<float>(eng::Time::ScaledTime()) - m_mouseDownTime);
}

void SwipeDetector::Swipe(glm::vec2 start, glm::vec2 end, float seconds) {
    const glm::vec2 d = end - start;
    const float distance = glm::length(d);
    // A press and release in the same instant has no speed to measure.
    if (!(seconds > 0.0f) || distance / seconds <= m_minSpeed || distance <= m_minDist) return;
    const glm::vec2 u = d / distance;
    // From (100, 100) to (400, 200) in 0.1 s the distance is about 316 and the speed 3162, past
    // both default limits. The angle from left is about 162 degrees, so 180 - 162 = 18 is under 45
    // and the left event is raised.
    const float fromLeft = AngleDegrees(u, {-1.0f, 0.0f});
    const float fromUp = AngleDegrees(u, {0.0f, 1.0f});
    if (fromLeft < m_maxAngleDiff)
        m_onSwipeRight.Raise();
    else if (180.0f - fromLeft < m_maxAngleDiff)
        m_onSwipeLeft.Raise();
    else if (fromUp < m_maxAngleDiff)
        m_onSwipeUp.Raise();
    else if (180.0f - fromUp < m_maxAngleDiff)
        m_onSwipeDown.Raise();
}

} // namespace ZVGameplay
