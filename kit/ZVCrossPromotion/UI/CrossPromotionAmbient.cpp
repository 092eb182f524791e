/*
 * Starts continuous ad play on an embedded screen object each time it is enabled. OnEnable asks
 * the cross-promotion access to serve this component, Init stores the location, and StartStep
 * checks the rules and hands over to the CrossPromotion player. The first start waits for the
 * first frame; later ones come straight from OnEnable.
 */
#include "kit/ZVCrossPromotion/UI/CrossPromotionAmbient.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"

#include <utility>

namespace ZVCrossPromotion::UI {

void CrossPromotionAmbient::Init(CrossPromotionLocation* crossPromoLocation, std::string analyticsLocation,
                                 std::optional<std::vector<VisualDependency>> dependencies) {
    m_crossPromoLocation = crossPromoLocation;
    m_analyticsLocation = std::move(analyticsLocation);
    if (dependencies) m_visualDependencies = std::move(*dependencies);
}

void CrossPromotionAmbient::OnEnable() {
    if (ZVCore::Umbrella::CrossPromotionAccess* access = ZVCore::Umbrella::CrossPromotion())
        (void)access->TryShowCrossPromotionAmbient(this);
    if (m_started) StartStep();
}

void CrossPromotionAmbient::OnFirstFrame() {
    StartStep();
    // Set after StartStep, which looks for the player component only while this is still false.
    m_started = true;
}

void CrossPromotionAmbient::StartStep() {
    if (!m_crossPromotion.Get()) {
        if (m_started) return;
        if (CrossPromotion* player = GetComponent<CrossPromotion>()) m_crossPromotion = *player;
    }
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // Hidden before the checks, so a refused start leaves no earlier ad on screen.
    player->Hide();
    if (eng::Device::Profile().reachability == eng::Reachability::None || !m_crossPromoLocation ||
        !m_crossPromoLocation->CanShow() || !m_crossPromoLocation->CanShow_BootsBetween() ||
        !m_crossPromoLocation->CanShow_TimeBefore())
        return;
    // The player gets its location and dependencies once; the list is moved out, so later starts
    // have nothing to hand over.
    if (!m_playerInitialised) {
        m_playerInitialised = true;
        player->Initialize(m_crossPromoLocation, std::move(m_visualDependencies));
        m_visualDependencies.clear();
    }
    player->PlayAd(nullptr, nullptr, true);
}

void CrossPromotionAmbient::PressedButton() {
    if (CrossPromotion* player = m_crossPromotion.Get()) player->PressedAdd();
}

} // namespace ZVCrossPromotion::UI
