// Input widgets: the music and effects switch, a touch area that turns presses into a static event, and
// a swipe detector with an event per direction. Needs eng_ui and the audio area. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/ui/PointerReceivers.hpp"

#include <glm/vec2.hpp>

namespace ZVGameplay {

class SoundToggleWidget final : public eng::Component {
public:
    eng::Handle<eng::Object> m_on;
    eng::Handle<eng::Object> m_off;

    // Both music and effects follow the opposite of the music setting.
    void OnMusicTooglePressed();
    void UpdateVisuals();

protected:
    void OnFirstFrame() override { UpdateVisuals(); }
};

class TouchArea final : public eng::Component,
                        public eng::PointerDownReceiver,
                        public eng::PointerUpReceiver {
public:
    enum class PressType { DOWN = 0, UP = 1 };

    static inline eng::Event<PressType> Input{eng::STATIC_HUB, "TouchArea.Input"};
    static void SendInputEvent(PressType press) { Input.Raise(press); }
    [[nodiscard]] static bool Pressed() noexcept;

    // Also ends a press whose release the UI did not deliver (a screen transition took it), once.
    bool m_workInScreenTransition = false;

    void OnPointerDown(const eng::PointerEvent& event) override;
    void OnPointerUp(const eng::PointerEvent& event) override;

protected:
    void OnUpdate() override;
};

class SwipeDetector final : public eng::Component {
public:
    float m_maxAngleDiff = 45.0f;
    float m_minDist = 60.0f;
    float m_minSpeed = 1500.0f;
    // The horizontal events are named for the opposite of the finger's travel, the vertical ones for it.
    eng::Event<> m_onSwipeUp{"SwipeDetector.Up"};
    eng::Event<> m_onSwipeDown{"SwipeDetector.Down"};
    eng::Event<> m_onSwipeLeft{"SwipeDetector.Left"};
    eng::Event<> m_onSwipeRight{"SwipeDetector.Right"};

    // The swipe from start to end over `seconds`.
    void Swipe(glm::vec2 start, glm::vec2 end, float seconds);

protected:
    void OnUpdate() override;

private:
    glm::vec2 m_startPos{0.0f};
    float m_mouseDownTime = 0.0f;
};

} // namespace ZVGameplay
