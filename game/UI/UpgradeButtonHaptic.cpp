/*
 * Answers a press with a timed effect and a haptic pulse, and an upgrade zoom-in by hiding the
 * button's children.
 */
#include "game/UI/UpgradeButtonHaptic.hpp"

#include "engine/core/Object.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

void UpgradeButtonHaptic::OnCreate() {
    m_zoomInStart = GameplayEvents::UpgradeZoomInStart.Subscribe(this, "upgrade haptic zoom in", [this] {
        // Effects still playing are children of the button too, so they are hidden with the rest.
        for (int i = 0; i < Owner().ChildCount(); ++i)
            if (eng::Object* child = Owner().GetChild(i)) child->SetActive(false);
    });
}

void UpgradeButtonHaptic::OnDestroy() {
    GameplayEvents::UpgradeZoomInStart.Unsubscribe(m_zoomInStart);
}

void UpgradeButtonHaptic::OnPress() {
    // The effect is optional; the haptic fires either way.
    if (m_vfx) {
        eng::Object& effect = m_vfx(Owner());
        effect.SetActive(true);
        eng::Destroy(&effect, VFX_DESTORY_TIME);
    }
    ZVCore::Zorvel::TriggerHaptics(m_hapticType);
}
