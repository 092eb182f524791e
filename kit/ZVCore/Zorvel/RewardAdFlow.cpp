/*
 * Decides how a rewarded-ad request ends and turns that into a popup, a callback, or both. Being
 * offline or having no ads area is answered at once, before ShowRewardAd returns; otherwise the
 * ads area gets a callback that passes its result to HandleResult.
 */
#include "kit/ZVCore/Zorvel/RewardAdFlow.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <memory>
#include <string>
#include <utility>

namespace ZVCore::ZorvelDetail {
namespace {

// An empty body keeps the popup template's own (no connection) text.
void ShowInfo(std::string_view bodyText) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->ShowPopUpInfo(nullptr, bodyText);
}

void ShowNoAdToShow() {
    Umbrella::LocalisationAccess* localisation = Umbrella::Localisation();
    // Without localisation the body is empty, so the popup still opens, with its template's text.
    ShowInfo(localisation ? localisation->GetLocalisedString(Zorvel::NO_AD_TO_SHOW_KEY) : std::string());
}

void Call(const std::function<void()>& callback) {
    if (callback) callback();
}

// A failure of any kind (an unknown result too) answers the caller.
void HandleResult(AdVideoResult result, const std::function<void()>& success,
                  const std::function<void()>& fail) {
    switch (result) {
    case AdVideoResult::Finished:
        Call(success);
        return;
    case AdVideoResult::Skipped:
        return;
    case AdVideoResult::FailedNoInternet:
        ShowInfo({});
        Call(fail);
        return;
    // Sharing a branch with `default` means a result value added later still answers the caller
    // through `fail`.
    case AdVideoResult::Failed:
    default:
        ShowNoAdToShow();
        Call(fail);
        return;
    }
}

} // namespace

void ShowRewardAd(Umbrella::AdsAccess* ads, std::string_view location, std::function<void()> success,
                  std::function<void()> fail) {
    if (eng::Device::Profile().reachability == eng::Reachability::None) {
        ShowInfo({});
        Call(fail);
        return;
    }
    if (!ads) {
        ShowNoAdToShow();
        Call(fail);
        return;
    }
    // The flag is on the heap because std::function can be copied, and all copies must share one
    // answer. It is set before HandleResult runs, so a repeated call made from inside `success` or
    // `fail` is ignored too.
    auto answered = std::make_shared<bool>(false);
    ads->ShowRewardAd(location,
                      [answered, success = std::move(success), fail = std::move(fail)](AdVideoResult result) {
                          if (!std::exchange(*answered, true)) HandleResult(result, success, fail);
                      });
}

} // namespace ZVCore::ZorvelDetail
