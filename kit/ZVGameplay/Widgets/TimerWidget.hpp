// A clock on a UI text: counting up, or down from a length with a callback at 0 and actions that fire
// as the seconds left drop to their times (at most one per second change). Needs eng_ui. Main thread.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/ui/UIText.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ZVGameplay {

class TimerWidget final : public eng::Component {
public:
    enum class Format { MINUTES_SECONDS = 0, SECONDS = 1, SECONDS_PLUS_1 = 2 };
    struct TimeAction {
        int time = 0;
        std::function<void()> action;
    };

    eng::Handle<eng::UIText> m_display;
    Format m_displayFormat = Format::MINUTES_SECONDS;
    std::vector<TimeAction> m_timeActions;

    void StartTimer();
    void StartCountDown(float seconds, std::function<void()> callback);
    void PauseTimer() { m_running = false; }
    void ResumeTimer() { m_running = true; }
    void Reset();
    void AddTime(float seconds) { m_timer += seconds; }
    void SetDisplay(eng::Handle<eng::UIText> display) { m_display = display; }
    [[nodiscard]] bool IsRunning() const noexcept { return m_running; }
    [[nodiscard]] float GetTime() const noexcept { return m_timer; }
    // The seconds of the last action that fired.
    [[nodiscard]] static int ActionTime() noexcept;

    [[nodiscard]] static std::string FormatTime(float clock, Format format);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    float m_timer = 0.0f;
    bool m_running = false;
    bool m_countDown = false;
    float m_time = 0.0f;
    int m_lastSecond = -1;
    std::function<void()> m_countDownFinishedCallback;
};

} // namespace ZVGameplay
