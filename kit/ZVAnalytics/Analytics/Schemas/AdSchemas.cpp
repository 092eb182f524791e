/*
 * Fills the data of the advertising events. Each constructor passes its event name down to
 * ClosedSchema and writes its arguments under typed parameter keys, so a key's type and name come
 * from the parameter type and not from text here. Events built on AdSchema can be completed
 * afterwards through its shared setters, which must happen before the event is handed to the
 * providers, as they take its data when it is logged. The other events get all their values here
 * at construction.
 */
#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"

#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"

#include <cmath>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

AdSchema::AdSchema(std::string eventName, const std::optional<std::string>& mediatorName,
                   const std::optional<std::string>& location)
    : ClosedSchema(std::move(eventName)) {
    SetDictValue<P::AppAdContext>(mediatorName);
    SetDictValue<P::AppAdLocation>(location);
}

// The six interaction setters write the same parameter, so an event carries one interaction and
// the last call decides it. An event shown and then clicked reports "clicked".
void AdSchema::SetInteractionClicked() {
    SetDictValue<P::AppAdType>(std::string("clicked"));
}
void AdSchema::SetInteractionShown() {
    SetDictValue<P::AppAdType>(std::string("shown"));
}
void AdSchema::SetInteractionClosed() {
    SetDictValue<P::AppAdType>(std::string("closed"));
}
void AdSchema::SetInteractionSkipped() {
    SetDictValue<P::AppAdType>(std::string("skipped"));
}
void AdSchema::SetInteractionFailed() {
    SetDictValue<P::AppAdType>(std::string("failed"));
}
void AdSchema::SetInteractionRewarded() {
    SetDictValue<P::AppAdType>(std::string("rewarded"));
}
void AdSchema::SetAdUniqueID(const std::string& id) {
    // An empty id is ignored, so a caller without one cannot wipe an id set earlier.
    if (!id.empty()) SetDictValue<P::AppAdUniqueID>(id);
}
void AdSchema::SetSimulated(bool simulated) {
    SetDictValue<P::AppAdSimulation>(simulated);
}
void AdSchema::SetImpressionsCount(std::int32_t count) {
    SetDictValue<P::AppAdImpressionsCount>(count);
}
void AdSchema::SetStackCount(std::int32_t count) {
    // Zero and negative counts are ignored and leave an earlier count in place.
    if (count >= 1) SetDictValue<P::AppAdStackCount>(count);
}
void AdSchema::SetBidUSD(float bid) {
    SetDictValue<P::AppAdBid>(bid);
}
void AdSchema::SetAdProvider(const std::string& provider) {
    SetDictValue<P::AppAdProvider>(provider);
}

// There is no mediator at this point, so the base gets none. The score is scaled, rounded and
// scaled back: 0.12345 becomes 123.45, then 123, and is stored as 0.123, while 0.0625 becomes
// 62.5, then 63, and is stored as 0.063.
AdInterstitialOpportunitySchema::AdInterstitialOpportunitySchema(const std::optional<std::string>& location,
                                                                 double playerAdScore, double threshold)
    : AdSchema(EVENT_NAME, std::nullopt, location) {
    // std::round takes halves away from zero.
    SetDictValue<P::AppAdPlayerScore>(std::round(playerAdScore * 1000.0) / 1000.0);
    // The threshold is stored unrounded, so a score very close to it can appear on the other side
    // of it in the event.
    SetDictValue<P::AppAdThresholdValue>(threshold);
    // Level and stage are read at construction, so the event should be built at the moment of the
    // opportunity. Without a game core or progress manager both are left out and the rest of the
    // event stands.
    if (ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore()) {
        if (ZVCore::Umbrella::GameCoreAccess::ProgressManagerAccess* progress = gameCore->ProgressManager()) {
            SetDictValue<P::GameLevelValue>(static_cast<std::int32_t>(progress->GetCurrentLevel()));
            SetDictValue<P::GameStageValue>(static_cast<std::int32_t>(progress->GetCurrentStage()));
        }
    }
}

AdNoFillSchema::AdNoFillSchema(const std::optional<std::string>& adUnitFormat,
                               const std::optional<std::string>& systemCause,
                               const std::optional<std::string>& mediatorCause,
                               const std::optional<std::string>& xPromoCause)
    : ClosedSchema(EVENT_NAME) {
    SetTextIfSet<P::AppAdUnitFormat>(adUnitFormat);
    SetTextIfSet<P::AppAdRejectionCauseSystem>(systemCause);
    SetTextIfSet<P::AppAdRejectionCauseMediator>(mediatorCause);
    SetTextIfSet<P::AppAdRejectionCauseXpromo>(xPromoCause);
}

// Copies everything out of the given values, so the struct need not outlive the call.
AdImpressionUnifiedSchema::AdImpressionUnifiedSchema(const Values& values) : ClosedSchema(EVENT_NAME) {
    SetTextIfSet<P::AppAdType>(values.type);
    SetTextIfSet<P::AppAdContext>(values.mediatorName);
    SetTextIfSet<P::AppAdUnitID>(values.adUnitId);
    SetTextIfSet<P::AppAdUnitName>(values.adUnitName);
    SetTextIfSet<P::AppAdUnitFormat>(values.adUnitFormat);
    SetTextIfSet<P::AppAdLocation>(values.location);
    SetDictValue<P::AppAdPublisherRevenue>(values.revenue);
    SetDictValue<P::AppAdCompetitorBestBid>(values.competitorsBestBid);
    SetTextIfSet<P::AppAdCompetitorBestMediatorName>(values.bestCompetitorMediator);
    SetTextIfSet<P::AppAdAllCompetitorsAuctionResultJson>(values.competitorsAuctionResultJson);
    SetTextIfSet<P::AppAdNetworkName>(values.networkName);
    SetTextIfSet<P::AppAdNetworkPlacementID>(values.networkPlacementId);
    SetTextIfSet<P::AppAdUniqueID>(values.adUniqueId);
    SetTextIfSet<P::AppCreativeID>(values.creativeId);
    // An absent load time writes nothing, which keeps it distinct from -1, the mark for one that
    // is too large. 2147483647 is still sent as it is; 2147483648 is the first to go out as -1.
    if (values.loadTimeMs)
        SetDictValue<P::AppAdLoadTime>(*values.loadTimeMs >= LOAD_TIME_LIMIT ? std::int64_t{-1}
                                                                             : *values.loadTimeMs);
    SetTextIfSet<P::AppAdABGroup>(values.abGroup);
    SetTextIfSet<P::AppAdSegmentName>(values.segmentName);
    SetDictValue<P::AppAdLifetimeRevenue>(values.lifetimeRevenue);
}

AdTouchesSchema::AdTouchesSchema(const std::optional<std::string>& adId,
                                 const std::optional<std::string>& adUniqueId,
                                 const std::optional<std::string>& touchData, std::int32_t stageIndex,
                                 std::int32_t partitionIndex)
    : ClosedSchema(EVENT_NAME) {
    SetTextIfSet<P::AppAdID>(adId);
    SetTextIfSet<P::AppAdUniqueID>(adUniqueId);
    SetTextIfSet<P::AppAdData>(touchData);
    // Both indexes are written whatever their value, so 0 is reported like any other index.
    SetDictValue<P::AppAdStageIndex>(stageIndex);
    SetDictValue<P::AppAdPartitionIndex>(partitionIndex);
}

} // namespace ZVAnalytics::Analytics
