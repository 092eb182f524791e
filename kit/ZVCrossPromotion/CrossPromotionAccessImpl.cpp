// The facade's cross-promotion area: forwards to the cross-promotion display.
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"

#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"

namespace ZVCore {
namespace {

using ZVCrossPromotion::CrossPromotionDisplay;

// Passes calls through to the display and answers false when there is none, so callers need no
// null check of their own. Both pointers are borrowed: nothing here deletes them, so they must
// outlive this object.
class CrossPromotionAccessImpl final : public Umbrella::CrossPromotionAccess {
public:
    CrossPromotionAccessImpl(ZVCrossPromotion::CrossPromotionManager* manager, CrossPromotionDisplay* display)
        : m_crossPromotionDisplay(display), m_crossPromotionManager(manager) {}

    bool TryShowCrossPromotionAmbient(eng::Object* container) override {
        return m_crossPromotionDisplay && m_crossPromotionDisplay->TryShowCrossPromotionAmbient(container);
    }
    bool TryShowCrossPromotionAmbient(ZVCrossPromotion::UI::CrossPromotionAmbient* ambient) override {
        return m_crossPromotionDisplay && m_crossPromotionDisplay->TryShowCrossPromotionAmbient(ambient);
    }
    // The null callback means the caller gets no signal when the popup closes; the result tells
    // just whether it opened.
    bool TryShowCrossPromotionBootInterstitial() override {
        return m_crossPromotionDisplay && m_crossPromotionDisplay->TryShowBootPromotionInterstitial(nullptr);
    }

private:
    CrossPromotionDisplay* m_crossPromotionDisplay;
    ZVCrossPromotion::CrossPromotionManager* m_crossPromotionManager;
};

} // namespace

// The first call wins. A later call returns early even with other pointers, so the display given
// first stays in use for as long as the access object exists.
void Umbrella::InitialiseCrossPromotionUmbrella(
    ZVCrossPromotion::CrossPromotionManager* crossPromotionManager,
    ZVCrossPromotion::CrossPromotionDisplay* crossPromotionDisplay) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_crossPromotionAccess) return;
    umbrella.m_crossPromotionAccess =
        std::make_unique<CrossPromotionAccessImpl>(crossPromotionManager, crossPromotionDisplay);
}

} // namespace ZVCore
