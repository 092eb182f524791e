/*
 * Holds the storage of the providers' shared events and the short functions that raise them. A
 * provider reports something by calling a static function, which raises the matching event with
 * the same arguments and does no filtering, ordering or bookkeeping of its own. Each event exists
 * once for the whole program, so a listener hears whichever provider raises it and has to work out
 * for itself which request is meant. The functions at the end compare providers by name and create
 * the provider objects.
 */
#include "kit/ZVAds/AdsProviderBase.hpp"

#include "kit/ZVAds/Orvanta/AdsProviderIS.hpp"

namespace ZVAds {

// The header only declares these static members, so each needs one definition here; a new event
// needs both, with a name string of its own. They are set up during static initialisation, whose
// order across source files is not fixed, so static initialisers elsewhere should not subscribe to
// them or raise them.
eng::Event<> AdsProviderBase::OnInterstitialAdReadyEvent{eng::STATIC_HUB,
                                                         "AdsProviderBase.OnInterstitialAdReadyEvent"};
eng::Event<> AdsProviderBase::OnInterstitialAdLoadEvent{eng::STATIC_HUB,
                                                        "AdsProviderBase.OnInterstitialAdLoadEvent"};
eng::Event<const std::string&> AdsProviderBase::OnInterstitialAdLoadFailedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdLoadFailedEvent"};
// Show succeeded carries nothing; the details of the impression travel with the started event
// below.
eng::Event<> AdsProviderBase::OnInterstitialAdShowSucceededEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdShowSucceededEvent"};
eng::Event<const std::string&> AdsProviderBase::OnInterstitialAdShowFailedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdShowFailedEvent"};
eng::Event<const std::string&> AdsProviderBase::OnInterstitialAdClickedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdClickedEvent"};
eng::Event<const CoreAdImpressionData&> AdsProviderBase::OnInterstitialAdStartedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdStartedEvent"};
// The string here is the ad unit, as the raising function's parameter says, while the clicked
// event carries the location. A listener should not compare the two.
eng::Event<const std::string&> AdsProviderBase::OnInterstitialAdFinishedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnInterstitialAdFinishedEvent"};
eng::Event<> AdsProviderBase::OnBannerAdLoadedEvent{eng::STATIC_HUB, "AdsProviderBase.OnBannerAdLoadedEvent"};
eng::Event<const std::string&> AdsProviderBase::OnBannerAdLoadFailedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnBannerAdLoadFailedEvent"};
eng::Event<> AdsProviderBase::OnBannerAdClickedEvent{eng::STATIC_HUB,
                                                     "AdsProviderBase.OnBannerAdClickedEvent"};
eng::Event<> AdsProviderBase::OnBannerAdScreenPresentedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnBannerAdScreenPresentedEvent"};
eng::Event<> AdsProviderBase::OnBannerAdScreenDismissedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnBannerAdScreenDismissedEvent"};
// This event and the native ones have no raising function in this class, so code that reports them
// calls Raise on the public member itself.
eng::Event<> AdsProviderBase::OnBannerAdLeftApplicationEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnBannerAdLeftApplicationEvent"};
eng::Event<> AdsProviderBase::OnRewardedAdLoadEvent{eng::STATIC_HUB, "AdsProviderBase.OnRewardedAdLoadEvent"};
eng::Event<> AdsProviderBase::OnRewardedVideoAdLoadedEvent{eng::STATIC_HUB,
                                                           "AdsProviderBase.OnRewardedVideoAdLoadedEvent"};
eng::Event<const CoreAdImpressionData&> AdsProviderBase::OnRewardedVideoAdStartedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnRewardedVideoAdStartedEvent"};
// Rewarded and skipped carry no data, so neither says which request it ends. AdSystemRewardVideos
// therefore remembers whether a request is open and from which source, and tests that with
// IsCurrent.
eng::Event<> AdsProviderBase::OnRewardedVideoAdRewardedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnRewardedVideoAdRewardedEvent"};
// The code travels beside the text because it can decide the outcome: AdSystemRewardVideos names
// 520 as its no-internet code, and its callers can be told FailedNoInternet apart from Failed.
eng::Event<int, const std::string&> AdsProviderBase::OnRewardedVideoAdShowFailedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnRewardedVideoAdShowFailedEvent"};
eng::Event<const std::string&> AdsProviderBase::OnRewardedVideoAdClickedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnRewardedVideoAdClickedEvent"};
eng::Event<> AdsProviderBase::OnRewardedVideoAdSkippedEvent{eng::STATIC_HUB,
                                                            "AdsProviderBase.OnRewardedVideoAdSkippedEvent"};
eng::Event<> AdsProviderBase::OnNativeAdLoadedEvent{eng::STATIC_HUB, "AdsProviderBase.OnNativeAdLoadedEvent"};
eng::Event<const std::string&> AdsProviderBase::OnNativeAdLoadFailedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnNativeAdLoadFailedEvent"};
eng::Event<> AdsProviderBase::OnNativeAdShowSucceededEvent{eng::STATIC_HUB,
                                                           "AdsProviderBase.OnNativeAdShowSucceededEvent"};
eng::Event<> AdsProviderBase::OnNativeAdClickedEvent{eng::STATIC_HUB,
                                                     "AdsProviderBase.OnNativeAdClickedEvent"};
eng::Event<> AdsProviderBase::OnNativeAdStartedEvent{eng::STATIC_HUB,
                                                     "AdsProviderBase.OnNativeAdStartedEvent"};
eng::Event<const std::string&> AdsProviderBase::OnNativeAdFinishedEvent{
    eng::STATIC_HUB, "AdsProviderBase.OnNativeAdFinishedEvent"};

// Like the other raising functions this is static: it needs no provider object and does not look
// at what the provider was dealt.
void AdsProviderBase::OnInterstitialAdReady() {
    OnInterstitialAdReadyEvent.Raise();
}

void AdsProviderBase::OnInterstitialAdLoad() {
    OnInterstitialAdLoadEvent.Raise();
}

void AdsProviderBase::OnInterstitialAdLoadFailed(const std::string& error) {
    OnInterstitialAdLoadFailedEvent.Raise(error);
}

void AdsProviderBase::OnInterstitialAdShowSucceeded() {
    OnInterstitialAdShowSucceededEvent.Raise();
}

void AdsProviderBase::OnInterstitialAdShowFailed(const std::string& error) {
    OnInterstitialAdShowFailedEvent.Raise(error);
}

void AdsProviderBase::OnInterstitialAdClicked(const std::string& location) {
    OnInterstitialAdClickedEvent.Raise(location);
}

// The record is passed on unchanged, so the provider has to fill in location, ad unit, unit type
// and cost before the call; cost may stay empty.
void AdsProviderBase::OnInterstitialAdStarted(const CoreAdImpressionData& data) {
    OnInterstitialAdStartedEvent.Raise(data);
}

void AdsProviderBase::OnInterstitialAdFinished(const std::string& adUnit) {
    OnInterstitialAdFinishedEvent.Raise(adUnit);
}

void AdsProviderBase::OnBannerAdLoaded() {
    OnBannerAdLoadedEvent.Raise();
}

void AdsProviderBase::OnBannerAdLoadFailed(const std::string& error) {
    OnBannerAdLoadFailedEvent.Raise(error);
}

void AdsProviderBase::OnBannerAdClicked() {
    OnBannerAdClickedEvent.Raise();
}

void AdsProviderBase::OnBannerAdScreenPresented() {
    OnBannerAdScreenPresentedEvent.Raise();
}

void AdsProviderBase::OnBannerAdScreenDismissed() {
    OnBannerAdScreenDismissedEvent.Raise();
}

void AdsProviderBase::OnRewardedAdLoad() {
    OnRewardedAdLoadEvent.Raise();
}

void AdsProviderBase::OnRewardedVideoAdLoaded() {
    OnRewardedVideoAdLoadedEvent.Raise();
}

void AdsProviderBase::OnRewardedVideoAdStarted(const CoreAdImpressionData& data) {
    OnRewardedVideoAdStartedEvent.Raise(data);
}

// Nothing here stops a second report for the same video; keeping to one result per request is left
// to the listener.
void AdsProviderBase::OnRewardedVideoAdRewarded() {
    OnRewardedVideoAdRewardedEvent.Raise();
}

// Code and text must describe the same failure, since listeners receive them as one pair.
void AdsProviderBase::OnRewardedVideoAdShowFailed(int code, const std::string& error) {
    OnRewardedVideoAdShowFailedEvent.Raise(code, error);
}

void AdsProviderBase::OnRewardedVideoAdClicked(const std::string& location) {
    OnRewardedVideoAdClickedEvent.Raise(location);
}

void AdsProviderBase::OnRewardedVideoAdSkipped() {
    OnRewardedVideoAdSkippedEvent.Raise();
}

bool AdsProviderBase::DoProvidersNamesMatch(const AdsProviderBase* first, const AdsProviderBase* second) {
    // Settles each case with a missing provider, so the next line can use both pointers. With
    // first null and second set, !first is true and !second false, giving false; with both null
    // the result is true.
    if (!first || !second) return !first && !second;
    // Compares names, not addresses, so two separate objects of the same provider class match.
    return first->GetProviderName() == second->GetProviderName();
}

// Each call builds new objects. Two calls give two sets with equal names but separate state, such
// as the dealt flags, so a caller that wants shared providers has to keep and pass on the list it
// got.
std::vector<std::shared_ptr<AdsProviderBase>> AdsProviderBase::GetAllProjectProviders() {
    // The program's provider classes; a new provider class is added here.
    return {std::make_shared<Orvanta::AdsProviderIS>()};
}

} // namespace ZVAds
