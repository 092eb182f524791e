/*
 * Shared machinery of the ad systems: the analytics event for an interaction, the lookup of the
 * configured waterfall, and the start and end of timed routines. SendSelvarAdEvent lets the
 * derived system create the event and set its id, then adds the cross-promotion data and the
 * interaction before posting it. RunRoutine keeps a copy of each handle, which lets the destructor
 * stop routines the derived class did not stop itself.
 */
#include "kit/ZVAds/AdSystemBase.hpp"

#include "engine/device/Random.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/AdsSettings.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"

#include <limits>
#include <random>

namespace ZVAds {

// Subscriptions go first, so no event can start a new routine while the list is being stopped.
// Each unsubscriber refers to its event, which must still exist here.
AdSystemBase::~AdSystemBase() {
    for (const auto& unsubscribe : m_unsubscribers)
        unsubscribe();
    for (eng::RoutineHandle& handle : m_routines)
        StopRoutine(handle);
}

std::optional<std::vector<std::string>> AdSystemBase::GetProvidersWaterfall() const {
    const auto settings = CurrentGameSettings();
    if (!settings || !settings->adPlacementProviderWaterfall) return std::nullopt;
    return GetWaterfallFromAdsPlacementProvider(*settings->adPlacementProviderWaterfall);
}

std::string AdSystemBase::GetMediatorName(bool isXPromoAd) const {
    if (isXPromoAd) return ZORVEL_XPROMO_ANALYTICS_NAME;
    // Empty when no provider is in use.
    return m_currentProviderInUse ? m_currentProviderInUse->GetProviderName() : std::string();
}

void AdSystemBase::SendSelvarAdEvent(AdInteraction interaction, bool isXPromoAd, int waterfallChosen) {
    const std::shared_ptr<AdSchema> schema = GetNewAdSchema(isXPromoAd);
    if (!schema) return;
    SetAdUniqueIDToSchema(isXPromoAd, *schema);
    if (isXPromoAd) {
        schema->SetSimulated(IsXPromoSimulationMode());
        // Without a cross-promotion source the count is 0.
        schema->SetImpressionsCount(m_xPromoManager ? m_xPromoManager->GetImpressionsCount() : 0);
    }
    switch (interaction) {
    case AdInteraction::SHOWN:
        schema->SetInteractionShown();
        break;
    case AdInteraction::CLICKED:
        schema->SetInteractionClicked();
        break;
    case AdInteraction::REWARDED:
        schema->SetInteractionRewarded();
        break;
    case AdInteraction::SKIPPED:
        schema->SetInteractionSkipped();
        break;
    case AdInteraction::CLOSED:
        schema->SetInteractionClosed();
        break;
    case AdInteraction::FAILED:
        schema->SetInteractionFailed();
        break;
    }
    schema->SetStackCount(waterfallChosen);
    PostAdEvent(schema);
}

std::string AdSystemBase::GenerateUniqueAdId(std::string_view adId) {
    std::random_device device;
    // Starting at 0 keeps a minus sign out of the text. Prefix "XPromoInt", time 1700000000000 and
    // draw 42 give "XPromoInt170000000000042" as the hash input.
    std::uniform_int_distribution<int> draw(0, std::numeric_limits<int>::max());
    const std::string text = std::string(adId) + std::to_string(ZVCore::TimeUtils::GetEpochTimeMills()) +
                             std::to_string(draw(device));
    return ZVCore::Encryption::CalculateMD5Hash(text);
}

bool AdSystemBase::IsAdShowing() noexcept {
    return ZVCore::AdShowingFlag::IsShowing();
}

void AdSystemBase::SetAdShowing(bool showing) noexcept {
    ZVCore::AdShowingFlag::SetShowing(showing);
}

bool AdSystemBase::IsXPromoSimulationMode() const {
    return m_xPromoManager && m_xPromoManager->SimulationMode();
}

void AdSystemBase::OnAdStarted() {
    AdEvents::SendAdStartedShowEvent();
}

eng::RoutineHandle AdSystemBase::RunRoutine(eng::Routine routine) {
    ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::Instance();
    // Without a runner the routine does not start, and the caller gets an empty handle.
    if (!runner) return {};
    // Finished handles are dropped here, so repeated timers don't make the list grow without end.
    std::erase_if(m_routines, [](const eng::RoutineHandle& handle) { return !handle.IsRunning(); });
    eng::RoutineHandle handle = runner->Run(std::move(routine));
    m_routines.push_back(handle);
    return handle;
}

void AdSystemBase::StopRoutine(eng::RoutineHandle& handle) {
    if (handle.IsRunning())
        if (ZVCore::CoroutineHelper* runner = ZVCore::CoroutineHelper::ExistingInstance())
            runner->Stop(handle);
    // Emptied even when nothing was running, so the caller's handle can be used for the next
    // routine.
    handle = {};
}

} // namespace ZVAds
