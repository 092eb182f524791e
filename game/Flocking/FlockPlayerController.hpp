// Steers one body by dragging on the screen: the drag from the press point, past a dead zone, sets the
// body's target velocity along the camera's ground axes, and the game runs in slow motion while the
// pointer is held. Needs the body (FlockAgentPawn) and the engine's input.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class FlockAgentPawn;

namespace eng {
class Object;
}

class FlockPlayerController final : public eng::Component {
public:
    // Screen pixels: no steering inside the dead zone, full speed from the outer radius on.
    static constexpr float DEAD_ZONE_RADIUS = 60.0f;
    static constexpr float MAX_RADIUS = 150.0f;
    // The time scale while the pointer is held.
    static constexpr float SLOW_MOTION_TIME_SCALE = 0.2f;
    // The tag of the camera object taken at the first frame when none was set.
    static constexpr const char* CAMERA_TAG = "MainCamera";

    void SetPawn(FlockAgentPawn* pawn);
    void SetSpeed(float speed) noexcept { m_speed = speed; }
    // The camera whose yaw gives the drag's ground axes; without one the world's x and z axes.
    void SetCamera(eng::Object* camera);
    [[nodiscard]] bool IsPressing() const noexcept { return m_pressing; }

    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    [[nodiscard]] glm::vec3 DragVelocity(glm::vec2 pointer) const;
    void SetPressing(bool pressing);
    // The time scale the press set goes back to 1 (only when the press set it).
    void DoSlowMotionIfPressing();

    eng::Handle<FlockAgentPawn> m_pawn;
    float m_speed = 0.0f;
    eng::Handle<eng::Object> m_camera;
    glm::vec2 m_downPos{0.0f};
    bool m_pressing = false;
};
