/*
 * Forwards each call to one service area, fetching that area's pointer afresh every time and
 * keeping no state of its own. A change in what the facade returns is therefore picked up by the
 * next call. Most methods only test the pointer and pass their arguments on; the exceptions are
 * the rewarded ad, which goes through ZorvelDetail, the formatted text, which goes through
 * FormatComposite, and the counters, which read a value, add to it and write it back.
 */
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVCore/Umbrella/RatingAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Zorvel/RewardAdFlow.hpp"
#include "kit/ZVCore/Zorvel/RewardAdOfferedSchema.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace ZVCore {

void Zorvel::EnableBannerAds(bool enabled) {
    if (Umbrella::AdsAccess* ads = Umbrella::Ads()) ads->SetBannerAdsEnabled(enabled);
}

// The ads pointer is passed on even when null: the flow checks it after the connection, so an
// offline player gets the connection popup whether or not an ads area exists.
void Zorvel::ShowRewardAd(std::string_view location, Callback success, Callback fail) {
    ZorvelDetail::ShowRewardAd(Umbrella::Ads(), location, std::move(success), std::move(fail));
}

void Zorvel::ShowInterstitialAd(std::string_view location, Callback finished) {
    if (Umbrella::AdsAccess* ads = Umbrella::Ads()) {
        // `finished` is moved away here, so the early return also keeps the line below from
        // touching a moved-from callback.
        ads->ShowInterstitialAd(location, std::move(finished));
        return;
    }
    // The game's flow waits for this callback: without ads there is simply no ad.
    if (finished) finished();
}

// The result can be null, so callers must test it before use.
std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> Zorvel::GetGameSettings() {
    Umbrella::GameSettingsAccess* settings = Umbrella::GameSettings();
    return settings ? settings->GetGameSettings() : nullptr;
}

bool Zorvel::CheckCanPlay(Callback closedCallback) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    // False would leave the caller waiting for a popup nothing can show.
    return core ? core->CheckForConnectionToPlay(std::move(closedCallback)) : true;
}

// With no core area to ask, the answer is false, the same as for a device that is not in airplane
// mode.
bool Zorvel::IsInAirplaneMode() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core && core->IsAirplaneMode();
}

bool Zorvel::TryToShowSpecialOfferAtLocation(std::string_view location) {
    Umbrella::MarketAccess* market = Umbrella::Market();
    return market && market->TryToShowSpecialOfferAtLocation(location, true);
}

std::string Zorvel::GetLocalisedText(std::string_view key) {
    Umbrella::LocalisationAccess* localisation = Umbrella::Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string();
}

// Looks the text up first and fills it afterwards, so placeholders belong in the localised string,
// not in the key. An empty text stays empty whatever the arguments.
std::string Zorvel::GetLocalisedText(std::string_view key, std::span<const FormatArg> formatting) {
    return FormatComposite(GetLocalisedText(key), formatting);
}

// The count lives in the analytics event, not here. An event whose count is unset reads 0, so the
// first offer stores 1 and the next one on that same event stores 2.
void Zorvel::IncreaseRewardAdOfferedCount() {
    Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
    if (!analytics) return;
    auto offered = analytics->GetOrJoinEvent<ZVAnalytics::Analytics::RewardAdOfferedSchema>();
    if (offered) offered->SetOfferedCount(offered->GetOfferedCount() + 1);
}

// Without an audio area `finished` is dropped uncalled, unlike the interstitial's callback, so
// game flow must not depend on it.
void Zorvel::PlaySFX(const AudioClipReference* clip, std::uint64_t delay, bool force, bool loop,
                     Callback finished, int channel, float pitch) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio())
        audio->PlaySFX(clip, delay, force, loop, std::move(finished), channel, pitch);
}

void Zorvel::PlayMusic(const AudioClipReference* clip, std::uint64_t delay, bool force, bool loop,
                       Callback finished, int channel, float pitch) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio())
        audio->PlayMusic(clip, delay, force, loop, std::move(finished), channel, pitch);
}

// The channel goes to the general Stop call unchecked, so passing another channel's number, such
// as the music channel's, asks for that one to stop.
void Zorvel::StopSFX(int channel) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio()) audio->Stop(channel);
}

void Zorvel::PlayOneShotSFX(const AudioClipReference* clip, float volume, int channel, float pitch) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio()) audio->PlayOneShotSFX(clip, volume, channel, pitch);
}

void Zorvel::SetChannelVolume(int channel, float volume) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio()) audio->SetChannelVolume(channel, volume);
}

void Zorvel::SetChannelVolumeInTime(int channel, float volume, float seconds) {
    if (Umbrella::AudioAccess* audio = Umbrella::Audio())
        audio->SetChannelVolumeInTime(channel, volume, seconds);
}

void Zorvel::TriggerHaptics(HapticType type) {
    if (Umbrella::HapticsAccess* haptics = Umbrella::Haptics()) haptics->Trigger(type);
}

void Zorvel::RecordNewPlay() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    // Two things can be absent, the core area and its use statistics; the conditional folds both
    // into one null test.
    if (UseStatsManager* useStats = core ? core->GetUseStats() : nullptr) useStats->RecordANewPlay();
}

void Zorvel::ShowRateUs() {
    if (Umbrella::RatingAccess* rating = Umbrella::Rating()) rating->TryShowRatingPopUp();
}

void Zorvel::ShowPopUpInfo(Callback closedCallback, std::string_view bodyText) {
    if (Umbrella::CoreAccess* core = Umbrella::Core())
        core->ShowPopUpInfo(std::move(closedCallback), bodyText);
}

void Zorvel::Save() {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SaveBucketData();
}

// The default is used here only when there is no core area; otherwise it is handed to the core,
// which decides when it applies. The other typed getters follow the same pattern.
std::int32_t Zorvel::GetInt(std::string_view key, std::int32_t defaultValue, std::string_view subKey) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetInt(key, defaultValue, subKey) : defaultValue;
}

float Zorvel::GetFloat(std::string_view key, float defaultValue, std::string_view subKey) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetFloat(key, defaultValue, subKey) : defaultValue;
}

bool Zorvel::GetBool(std::string_view key, bool defaultValue, std::string_view subKey) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetBool(key, defaultValue, subKey) : defaultValue;
}

std::int64_t Zorvel::GetLong(std::string_view key, std::int64_t defaultValue, std::string_view subKey) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetLong(key, defaultValue, subKey) : defaultValue;
}

std::string Zorvel::GetString(std::string_view key, std::string_view defaultValue, std::string_view subKey) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    // The default is copied into a new string, so the result stays valid after the caller's view
    // is gone.
    return core ? core->GetString(key, defaultValue, subKey) : std::string(defaultValue);
}

// Like the other setters, this gives no sign when the value is dropped for want of a core area; a
// later read then returns the caller's default.
void Zorvel::SetInt(std::string_view key, std::int32_t value, std::string_view subKey) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetInt(key, value, subKey);
}

void Zorvel::SetFloat(std::string_view key, float value, std::string_view subKey) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetFloat(key, value, subKey);
}

void Zorvel::SetBool(std::string_view key, bool value, std::string_view subKey) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetBool(key, value, subKey);
}

void Zorvel::SetLong(std::string_view key, std::int64_t value, std::string_view subKey) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetLong(key, value, subKey);
}

void Zorvel::SetString(std::string_view key, std::string_view value, std::string_view subKey) {
    if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetString(key, value, subKey);
}

// A separate read and write, not an atomic step, so it relies on the main-thread rule. It does not
// call Save itself. Without a core area the read gives 0 and the write is dropped, so an increment
// of 5 returns 5 each time.
std::int32_t Zorvel::IncrementAndSetInt(std::string_view key, std::int32_t increment,
                                        std::string_view subKey) {
    using Limits = std::numeric_limits<std::int32_t>;
    // Widening before the addition keeps it from overflowing: 2147483647 + 1 becomes 2147483648 in
    // 64 bits, which the clamp brings back to 2147483647. Clamping has to come before the
    // narrowing cast, or the value would already have wrapped.
    const std::int64_t sum = static_cast<std::int64_t>(GetInt(key, 0, subKey)) + increment;
    const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max()));
    SetInt(key, value, subKey);
    return value;
}

} // namespace ZVCore
