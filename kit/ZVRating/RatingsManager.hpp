// The one-time rating prompt: the store's in-app review flow or the kit's five-star popup, by settings,
// once the player has played enough, never after an app update, and at most once per install (the flag
// is saved whichever path was taken). Main thread only. Needs eng_sdk (store review), the facade's core
// and settings areas.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVRating/RatingInterface.hpp"

namespace ZVRating {

class RatingsManager {
public:
    static constexpr const char* RATING_SHOWN_KEY = "RATING_SHOWN";

    RatingsManager() = default;

    // A weak handle: the delegate is a scene component.
    void Initialise(eng::Handle<RatingInterface> del) { m_delegate = del; }
    void TryShowRatingsPopUp();

    // Set by start-up.
    eng::Handle<RatingInterface> m_delegate;

private:
    static eng::Routine StoreReviewFlow();
};

} // namespace ZVRating
