/*
 * Advances a clock each frame, writes it to a text and fires timed actions when the whole second
 * changes. OnCreate sorts the actions and OnUpdate then consumes them from the front, so each
 * fires once. The second of the last fired action is static and shared by all timers.
 */
#include "kit/ZVGameplay/Widgets/TimerWidget.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZVGameplay {
namespace {

int& SharedActionTime() {
    static int s_actionTime = 0;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("TimerWidget", [] { s_actionTime = 0; });
    return s_actionTime;
}

} // namespace

int TimerWidget::ActionTime() noexcept {
    return SharedActionTime();
}

void TimerWidget::OnCreate() {
    // Largest time first, the order in which a count-down reaches them; equal times keep their
    // listed order.
    std::stable_sort(m_timeActions.begin(), m_timeActions.end(),
                     [](const TimeAction& a, const TimeAction& b) { return a.time > b.time; });
}

void TimerWidget::StartTimer() {
    m_timer = 0.0f;
    m_countDown = false;
    m_running = true;
}

void TimerWidget::StartCountDown(float seconds, std::function<void()> callback) {
    m_time = m_timer = seconds;
    m_countDown = true;
    m_running = true;
    m_countDownFinishedCallback = std::move(callback);
}

void TimerWidget::Reset() {
    m_timer = m_countDown ? 0.0f : m_time;
}

namespace {
// Whole seconds of a clock, kept inside int so a runaway clock cannot overflow the conversion.
int WholeSeconds(float clock) {
    const double floored = std::floor(static_cast<double>(clock));
    // Written as a negated test so that NaN, which fails every comparison, also ends here and
    // never reaches the cast.
    if (!(floored > -2e9)) return -2000000000;
    return floored < 2e9 ? static_cast<int>(floored) : 2000000000;
}
} // namespace

std::string TimerWidget::FormatTime(float clock, Format format) {
    const int sec = WholeSeconds(clock);
    switch (format) {
    case Format::SECONDS_PLUS_1:
        // A count-down with 2.4 s left shows 3. The limit of 2000000000 leaves room for the + 1.
        return std::to_string(sec + 1);
    case Format::SECONDS:
        return std::to_string(sec);
    case Format::MINUTES_SECONDS:
        break;
    }
    char text[32];
    // 125.7 s gives sec 125 and the text "02:05".
    std::snprintf(text, sizeof text, "%02d:%02d", sec / 60, sec % 60);
    return text;
}

void TimerWidget::OnUpdate() {
    if (!m_running) return;
    if (m_countDown) {
        m_timer -= eng::Time::DeltaTime();
        if (m_timer <= 0.0f) {
            m_timer = 0.0f;
            m_running = false;
            // Taken first: the callback may start a new count-down.
            std::function<void()> finished = std::move(m_countDownFinishedCallback);
            m_countDownFinishedCallback = nullptr;
            // Runs before the text is written, so a count-down started here shows its new length
            // in this same frame.
            if (finished) finished();
        }
    } else {
        m_timer += eng::Time::DeltaTime();
    }
    const int sec = WholeSeconds(m_timer);
    if (eng::UIText* display = m_display.Get()) display->SetText(FormatTime(m_timer, m_displayFormat));
    if (!m_timeActions.empty() && sec != m_lastSecond) {
        // One action at most per change of second: two actions set for 10 fire at 10 and at 9.
        if (m_timeActions.front().time >= sec) {
            SharedActionTime() = sec;
            // Moved out and erased before the call, so the action may change the list without
            // destroying itself while it runs.
            TimeAction fired = std::move(m_timeActions.front());
            m_timeActions.erase(m_timeActions.begin());
            if (fired.action) fired.action();
        }
        m_lastSecond = sec;
    }
}

} // namespace ZVGameplay
