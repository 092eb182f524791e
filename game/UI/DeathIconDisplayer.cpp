/*
 * Maps a world position to an anchored position on the canvas that the icons share. Init stores
 * the target and the look, then either places the icon once or leaves it to OnLateUpdate to place
 * it every frame. Both ways end in PlaceOverTarget, a free function that takes marker and canvas
 * as arguments and so keeps no state of its own.
 */
#include "game/UI/DeathIconDisplayer.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Gameplay/CameraController.hpp"

namespace {

// The canvas above the first icon, found once for all icons.
eng::Handle<eng::Canvas>& SharedCanvas() {
    static eng::Handle<eng::Canvas> s_canvas;
    // The handle outlives every single icon, so the hook empties it on a reset and the next Init
    // searches again.
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("DeathIconDisplayer", [] { s_canvas.Reset(); });
    return s_canvas;
}

} // namespace

void DeathIconDisplayer::Init(eng::Object* target, bool enabled, const eng::Colour& colour,
                              const eng::Sprite* sprite, bool follow) {
    eng::Handle<eng::Canvas>& canvas = SharedCanvas();
    if (!canvas.Get()) canvas = GetComponentInParent<eng::Canvas>(true);
    m_target = target;
    if (eng::UIImage* image = m_image.Get()) {
        if (sprite) image->SetSprite(*sprite);
        image->SetColour(colour);
        image->Owner().SetActive(enabled);
    }
    m_updatePos = follow;
    if (!follow) Place();
}

void DeathIconDisplayer::OnLateUpdate() {
    if (m_updatePos) Place();
}

void PlaceOverTarget(eng::Object& marker, const eng::Object* target, const eng::Canvas* canvas,
                     glm::vec2 offscreen) {
    const CameraController* controller = CameraController::ExistingInstance();
    const eng::Camera* camera = controller ? controller->Camera() : nullptr;
    if (!camera || !target || !canvas) return;
    const glm::vec3 v = camera->WorldToViewportPoint(target->GetTransform().Position());
    const glm::vec2 size = eng::UIRect::Of(canvas->Owner()).SizeDelta();
    eng::UIRect& rect = eng::UIRect::Of(marker);
    // Viewport coordinates run from 0 to 1, so half the canvas is subtracted to measure from its
    // centre: 0.75 on a width of 1000 gives 750 - 500 = 250.
    if (v.z > 0.0f)
        rect.SetAnchoredPosition({v.x * size.x - size.x / 2.0f, v.y * size.y - size.y / 2.0f});
    else
        rect.SetAnchoredPosition(offscreen);
}

void DeathIconDisplayer::Place() {
    PlaceOverTarget(Owner(), m_target.Get(), SharedCanvas().Get(), m_offscreenPos);
}

void DeathIconDisplayer::DeleteSelf() {
    Owner().DetachToRoot(false);
    eng::Destroy(&Owner());
}
