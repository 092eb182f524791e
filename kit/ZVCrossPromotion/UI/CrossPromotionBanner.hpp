// A one-shot banner: plays one ad of its location through the CrossPromotion on its object, then removes
// itself and tells the caller once, played or failed. Needs the player.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <functional>
#include <memory>

namespace ZVCrossPromotion {

class CrossPromotionLocation;

namespace UI {

class CrossPromotion;

class CrossPromotionBanner : public eng::Component {
public:
    using Callback = std::function<void()>;

    void Init(CrossPromotionLocation* crossPromotionLocation, Callback callback, Callback failCallback);
    void PlayedCallback();
    void FailCallback();
    void PressedButton();

    [[nodiscard]] CrossPromotion* Player() const noexcept { return m_crossPromotion.Get(); }

protected:
    void OnFirstFrame() override;

private:
    // The caller's two outcomes; shared with the player's callbacks, which may arrive after the banner's
    // object is gone (a player without a container removes its object before it reports).
    struct Outcomes {
        Callback played;
        Callback failed;
    };
    static void Report(const std::shared_ptr<Outcomes>& outcomes, bool played,
                       eng::Handle<eng::Object> object);

    eng::Handle<CrossPromotion> m_crossPromotion;
    std::shared_ptr<Outcomes> m_outcomes = std::make_shared<Outcomes>();
};

} // namespace UI
} // namespace ZVCrossPromotion
