// Shows cross-promotion at its locations: the boot interstitial and ambient views. Standard library
// only for now.
#pragma once

#include <functional>

namespace eng {
class Object;
}

namespace ZVCrossPromotion {

class CrossPromotionAmbient;
class CrossPromotionInterface;
class CrossPromotionManager;

// Least form: filled in with cross-promotion.
// No location may show yet.
class CrossPromotionDisplay {
public:
    CrossPromotionDisplay() = default;

    void Initialise(CrossPromotionInterface* /*delegate*/, CrossPromotionManager* manager) {
        m_manager = manager;
    }

    bool TryShowBootPromotionInterstitial(const std::function<void()>& /*onFinish*/) { return false; }
    bool TryShowCrossPromotionAmbient(eng::Object* /*container*/) { return false; }
    bool TryShowCrossPromotionAmbient(CrossPromotionAmbient* /*ambient*/) { return false; }

private:
    CrossPromotionManager* m_manager = nullptr;
};

} // namespace ZVCrossPromotion
