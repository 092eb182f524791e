/*
 * Starts one ad on the player found on the banner's own object and turns its end into one of two
 * caller callbacks. Init must run before the first frame, because OnFirstFrame starts and reports
 * nothing when no player was stored. The ad's callbacks and the two public callback methods all
 * end in Report, which works on the shared outcomes and not on the banner.
 */
#include "kit/ZVCrossPromotion/UI/CrossPromotionBanner.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"

#include <utility>

namespace ZVCrossPromotion::UI {

void CrossPromotionBanner::Init(CrossPromotionLocation* crossPromotionLocation, Callback callback,
                                Callback failCallback) {
    m_outcomes->played = std::move(callback);
    m_outcomes->failed = std::move(failCallback);
    if (CrossPromotion* player = GetComponent<CrossPromotion>()) {
        m_crossPromotion = *player;
        player->Initialize(crossPromotionLocation, {});
    }
}

void CrossPromotionBanner::OnFirstFrame() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player) return;
    // The lambdas hold the outcomes and an object handle instead of this, so a late report still
    // finds the caller's callbacks.
    const std::shared_ptr<Outcomes> outcomes = m_outcomes;
    const eng::Handle<eng::Object> object(Owner());
    player->PlayAd([outcomes, object] { Report(outcomes, true, object); },
                   [outcomes, object] { Report(outcomes, false, object); }, false);
}

void CrossPromotionBanner::Report(const std::shared_ptr<Outcomes>& outcomes, bool played,
                                  eng::Handle<eng::Object> object) {
    // Only the first outcome reaches the caller.
    const Callback callback = std::exchange(played ? outcomes->played : outcomes->failed, nullptr);
    (played ? outcomes->failed : outcomes->played) = nullptr;
    // By now both slots are empty and the chosen callback is a local copy, so a callback that
    // leads back into Report runs nothing twice.
    if (eng::Object* live = object.Get()) eng::Destroy(live);
    if (callback) callback();
}

void CrossPromotionBanner::PlayedCallback() {
    Report(m_outcomes, true, eng::Handle<eng::Object>(Owner()));
}

void CrossPromotionBanner::FailCallback() {
    Report(m_outcomes, false, eng::Handle<eng::Object>(Owner()));
}

void CrossPromotionBanner::PressedButton() {
    if (CrossPromotion* player = m_crossPromotion.Get()) player->PressedAdd();
}

} // namespace ZVCrossPromotion::UI
