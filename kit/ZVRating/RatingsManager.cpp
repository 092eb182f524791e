/*
 * Decides whether the rating prompt is due and starts one of its two forms. TryShowRatingsPopUp
 * goes through its conditions in turn and leaves at the first that fails without saving anything,
 * so a later call can try again. Once all have passed, it starts the store's review flow as a
 * routine or shows the popup from the delegate's template, and then saves the flag that ends all
 * later calls.
 */
#include "kit/ZVRating/RatingsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/StoreReview.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"
#include "kit/ZVRating/RatePopUp.hpp"

namespace ZVRating {

using ZVCore::Zorvel;

void RatingsManager::TryShowRatingsPopUp() {
    if (Zorvel::GetBool(RATING_SHOWN_KEY, false)) return;
    const auto settings = Zorvel::GetGameSettings();
    const auto* ratings = settings ? settings->ratingsSettings.get() : nullptr;
    // The settings may still be null here. The code below reads them without another check, so it
    // relies on this call to turn null away.
    if (!ZVGameSettings::GameSettings::RatingExtension::GetRatingEnabled(ratings)) return;
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    const ZVCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    // Missing use statistics are treated like an unmet condition.
    if (!stats || stats->GetHasBeenUpdated()) return;
    // With showAfterXGames at 5, a player with 4 plays is turned away and one with 5 goes on.
    if (stats->GetTotalNumberOfPlays() < ratings->showAfterXGames) return;
    if (ratings->native) {
        if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance())
            runner->Run(StoreReviewFlow());
    } else {
        // The delegate is a scene component and may be gone; that is handled like a missing
        // template, with a warning.
        const RatingInterface* delegate = m_delegate.Get();
        const std::optional<eng::Template> prefab =
            delegate ? delegate->GetRatingPrefabObject() : std::nullopt;
        if (prefab) {
            if (!ZVCore::PopUpBase::ShowPopup<RatePopUp>(*prefab, nullptr))
                eng::Log(eng::LogLevel::Error, "RatingsManager", "the rating template holds no rate popup");
        } else {
            eng::Log(eng::LogLevel::Warning, "RatingsManager", "no rating popup template");
        }
    }
    // Both paths end here. The review flow has only been started at this point, so the flag does
    // not depend on how it turns out.
    Zorvel::SetBool(RATING_SHOWN_KEY, true);
    Zorvel::Save();
}

// Works in two steps: the request yields a token, and the launch needs that token. The operations
// are locals of the routine, so they stay alive across the waits and the lambdas may refer to
// them.
eng::Routine RatingsManager::StoreReviewFlow() {
    const eng::sdk::ReviewOperation request = eng::sdk::StoreReview::RequestFlow();
    co_await eng::WaitUntil([&request] { return request.IsDone(); });
    // A failed request ends the flow silently.
    if (request.Error() != eng::sdk::ReviewError::None || !request.Token()) co_return;
    const eng::sdk::ReviewOperation launch = eng::sdk::StoreReview::LaunchFlow(*request.Token());
    // Only the end of the launch is awaited; its result is not read.
    co_await eng::WaitUntil([&launch] { return launch.IsDone(); });
}

} // namespace ZVRating
