// Mapping world, viewport and screen positions onto a canvas (relative to its centre), and a UI element
// that follows a world object. Needs eng_ui, eng_camera and the kit's screen stack (for its canvas).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/ui/Canvas.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {
class Camera;
}

namespace ZVGameplay {

class CanvasPositioningExtensions {
public:
    CanvasPositioningExtensions() = delete;
    // Without a camera, the main one (the first camera in the scenes); without either, the centre.
    [[nodiscard]] static glm::vec3 WorldToCanvasPosition(const eng::Canvas& canvas, glm::vec3 worldPosition,
                                                         const eng::Camera* camera = nullptr);
    [[nodiscard]] static glm::vec3 ViewportToCanvasPosition(const eng::Canvas& canvas,
                                                            glm::vec3 viewportPosition);
    [[nodiscard]] static glm::vec3 ScreenToCanvasPosition(const eng::Canvas& canvas,
                                                          glm::vec3 screenPosition);
    // A random point of the main camera's view at depth 0, with z replaced by zPos.
    [[nodiscard]] static glm::vec3 GetRandomVisableWorldPoint(float zPos);
};

class UIFollowWorldSpaceObject final : public eng::Component {
public:
    eng::Handle<eng::Object> m_followTarget;
    eng::Handle<eng::Canvas> m_canvas;
    bool m_follow = true;
    glm::vec2 m_offset{0.0f};

    void SetCanvas(eng::Canvas* canvas) { m_canvas = canvas; }
    void SetTarget(eng::Object* trans) { m_followTarget = trans; }
    void SetPosition();

protected:
    void OnFirstFrame() override;
    void OnUpdate() override { SetPosition(); }
};

} // namespace ZVGameplay
