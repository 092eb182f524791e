// The gameplay kit's single-purpose scene components: self-destruct, a trigger relay, a named-event
// relay for animation events, the camera aspect fit and drag-to-move controls for a rigid body.
// Needs eng_core, eng_physics, eng_camera, eng_ui. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/physics/PhysicsReceivers.hpp"

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {
class Collider;
class RigidBody;
} // namespace eng

namespace ZVGameplay {

// Destroys its own object m_killTime seconds after its creation (m_onAwake) or after its first frame.
class KillMePlease final : public eng::Component {
public:
    bool m_onAwake = true;
    float m_killTime = 0.0f;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
};

// Raises m_events with every collider that enters its object's trigger.
class ExecuteOnTrigger final : public eng::Component, public eng::TriggerReceiver {
public:
    eng::Event<eng::Collider&> m_events{"ExecuteOnTrigger"};
    void OnTriggerEnter(eng::Collider& other) override { m_events.Raise(other); }
};

// Relays a named event (from an animation event, for example) to its bound handlers.
class EventPropagator final : public eng::Component {
public:
    eng::Event<const std::string&> m_event{"EventPropagator"};
    void PropagateEvent(const std::string& eventName) { m_event.Raise(eventName); }
};

// Keeps the view at the phone aspect 0.56097174 (width over height) with bands above and below or left
// and right. The rectangle is (x, y, width, height) in viewport units.
class CameraAutoFit final : public eng::Component {
public:
    static constexpr float TARGET_ASPECT = 0.56097174f;
    [[nodiscard]] static glm::vec4 ViewportFor(int screenWidth, int screenHeight);
    [[nodiscard]] const glm::vec4& ViewportRect() const noexcept { return m_viewport; }

protected:
    void OnFirstFrame() override;

private:
    glm::vec4 m_viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

// Drag anywhere to push its object's rigid body along the ground plane.
class InfinityControls final : public eng::Component {
public:
    enum class Direction { NON_INVERT = 1, INVERT = -1 };

    float m_speed = 10.0f;
    float m_rotationLerp = 0.5f;
    Direction m_direction = Direction::NON_INVERT;
    bool m_setLookAt = false;

    [[nodiscard]] glm::vec3 GetMoveDirecrtion() const noexcept { return m_directionVec; }
    [[nodiscard]] float GetSpeed() const noexcept { return m_speed; }
    void MoveInDirection(glm::vec3 dir);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnFixedStep() override;

private:
    eng::Handle<eng::RigidBody> m_body;
    glm::vec2 m_initialMousePress{0.0f};
    glm::vec3 m_directionVec{0.0f};
};

} // namespace ZVGameplay
