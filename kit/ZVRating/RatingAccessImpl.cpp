// The facade's rating area: forwards to the ratings manager.
#include "kit/ZVCore/Umbrella/RatingAccess.hpp"

#include "kit/ZVRating/RatingsManager.hpp"

namespace ZVCore {
namespace {

// Passes the facade's rating call on to the manager; without a manager the call does nothing.
class RatingAccessImpl final : public Umbrella::RatingAccess {
public:
    explicit RatingAccessImpl(ZVRating::RatingsManager* ratingsManager) : m_ratingsManager(ratingsManager) {}

    void TryShowRatingPopUp() override {
        if (m_ratingsManager) m_ratingsManager->TryShowRatingsPopUp();
    }

private:
    // Not owned, so the manager has to outlive the facade's use of it.
    ZVRating::RatingsManager* m_ratingsManager;
};

} // namespace

// The first call wins: later ones return early and their manager is ignored, even if the first one
// was null.
void Umbrella::InitialiseRatingUmbrella(ZVRating::RatingsManager* ratingsManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_ratingAccess) return;
    umbrella.m_ratingAccess = std::make_unique<RatingAccessImpl>(ratingsManager);
}

} // namespace ZVCore
