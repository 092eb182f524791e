// A one-scene interactive sequence: holding a finger on the touch area plays the scene's animations and
// timelines, releasing slows them to a halt; the level-complete event ends input, hides the hint and
// shows the completion screen, whose continue button reloads the scene. Needs eng_animation,
// eng_timeline, the UI animator and the touch area. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVGameplay/Widgets/InputWidgets.hpp"

#include <functional>
#include <vector>

namespace eng {
class Animator;
class TimelinePlayer;
} // namespace eng

class CPICompletedEvent final : public eng::Component {
public:
    using BasicDelegate = std::function<void()>;
    static inline eng::Event<> CPILevelComplete{eng::STATIC_HUB, "CPICompletedEvent.CPILevelComplete"};

    static void SendLevelCompleteEvent() { CPILevelComplete.Raise(); }
    // For UI and animation bindings.
    void SendCompleteEvent() { SendLevelCompleteEvent(); }
};

class CPIAnimationPlayer final : public eng::Component {
public:
    std::vector<eng::Handle<eng::Object>> m_gameObjects;
    float m_playStopTime = 0.5f;

    [[nodiscard]] bool Playing() const noexcept { return m_playing; }
    [[nodiscard]] bool InputEnabled() const noexcept { return m_enabled; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnInput(ZVGameplay::TouchArea::PressType press);
    void OnLevelComplete() { m_enabled = false; }
    void Play(float seconds);
    void Stop(float seconds);
    void RampAnimators(float from, float to, float seconds);
    eng::Routine RampAnimator(eng::Handle<eng::Animator> animator, float from, float to, float seconds);
    eng::Routine RampTimeScale(float from, float to, float seconds);

    std::vector<eng::Handle<eng::Animator>> m_animators;
    std::vector<eng::Handle<eng::TimelinePlayer>> m_directors;
    bool m_enabled = true;
    bool m_playing = false;
    eng::EventToken m_inputToken;
    eng::EventToken m_completeToken;
};

class CPICanvas final : public eng::Component {
public:
    eng::Handle<eng::Object> m_levelCompleteScreen;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::EventToken m_token;
};

class CPIFTUE final : public eng::Component {
public:
    static constexpr const char* ANIM_CPI_FTUE_IN = "CPI_FTUE_In";
    static constexpr const char* ANIM_CPI_FTUE_OUT = "CPI_FTUE_Out";

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Play(const char* state);
    eng::EventToken m_inputToken;
    eng::EventToken m_completeToken;
};

class CPILevelCompleteScreen final : public eng::Component {
public:
    void PressedContinue();
};
