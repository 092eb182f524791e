// The icon over a fallen soldier: placed on the game canvas at the soldier's place in the battle
// camera's view, parked off every screen while the soldier is behind the camera, and following it after
// every frame's updates. The soldier is held weakly: once it is gone the icon stays where it was.
// Needs eng_ui and the camera controller.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIImage.hpp"

#include <limits>

#include <glm/vec2.hpp>

namespace eng {
class Canvas;
class Object;
} // namespace eng

// Puts `marker` on the canvas over `target` as the battle camera sees it, or at `offscreen` while the
// target is behind the camera. Nothing without the camera, the target or the canvas.
void PlaceOverTarget(eng::Object& marker, const eng::Object* target, const eng::Canvas* canvas,
                     glm::vec2 offscreen);

class DeathIconDisplayer final : public eng::Component {
public:
    eng::Handle<eng::UIImage> m_image;
    glm::vec2 m_offscreenPos{std::numeric_limits<float>::max()};

    void Init(eng::Object* target, bool enabled, const eng::Colour& colour, const eng::Sprite* sprite,
              bool follow);
    // Bound to the icon's end animation.
    void DeleteSelf();

protected:
    void OnLateUpdate() override;

private:
    void Place();

    eng::Handle<eng::Object> m_target;
    bool m_updatePos = true;
};
