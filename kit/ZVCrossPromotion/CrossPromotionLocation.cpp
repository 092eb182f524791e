/*
 * Holds the ads of one named location, tracks which is current and decides whether one may be
 * shown now. Init restores the saved position, compares the list with the one seen last, picks the
 * current ad and starts caching its video. To move on, BumpIndex advances and saves the position,
 * UpdateAd then makes that ad current, and CacheNext fetches the video after it. Limits come from
 * the location's custom settings, and the counters they are compared with are saved through the
 * core under the location's name. Without a core, positions are not saved and the counter checks
 * refuse.
 */
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionCache.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <chrono>
#include <utility>

namespace ZVCrossPromotion {

using ZVCore::BucketCrossPromotion;
using ZVCore::Umbrella;

namespace {

Umbrella::CoreAccess* Core() {
    return Umbrella::Core();
}

// The UTC offset is added before rounding down to whole days, so the day changes at local
// midnight. At 23:30 UTC on 31 January with an offset of 3600 it is already 1 February, 31 days
// after 1 January, and the result is 32.
std::int32_t LocalDayOfYear() {
    using namespace std::chrono;
    const std::int64_t ms =
        ZVCore::TimeUtils::GetEpochTimeMills() + std::int64_t{eng::Time::UtcOffsetSeconds()} * 1000;
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms)));
    const year_month_day date(day);
    return static_cast<std::int32_t>((day - sys_days(date.year() / January / 1)).count()) + 1;
}

} // namespace

// A value of another kind, such as a number written as text, gives the fallback instead of being
// converted.
std::int32_t CrossPromotionLocationExtension::GetParam(const CrossPromotionLocationInfo* config,
                                                       const std::string& param, std::int32_t fallbackValue) {
    if (!config || !config->customSettings) return fallbackValue;
    const ZVCore::Value* value = config->customSettings->Find(param);
    if (!value || value->IsNull() ||
        (value->Kind() != ZVCore::ValueKind::Int && value->Kind() != ZVCore::ValueKind::Long))
        return fallbackValue;
    return config->customSettings->GetInt(param, fallbackValue);
}

// Strict about the kind: a setting stored as the number 1 is not a Bool and gives the fallback.
bool CrossPromotionLocationExtension::GetParam(const CrossPromotionLocationInfo* config,
                                               const std::string& param, bool fallbackValue) {
    if (!config || !config->customSettings) return fallbackValue;
    const ZVCore::Value* value = config->customSettings->Find(param);
    if (!value || value->Kind() != ZVCore::ValueKind::Bool) return fallbackValue;
    return config->customSettings->GetBool(param, fallbackValue);
}

CrossPromotionLocation::CrossPromotionLocation(std::string name,
                                               std::shared_ptr<CrossPromotionLocationInfo> info,
                                               std::vector<std::shared_ptr<CrossPromotionAd>> ads,
                                               CrossPromotionCache* cache)
    : m_ads(std::move(ads)), m_locationInfo(std::move(info)), m_name(std::move(name)), m_cache(cache) {}

// An absent parameter reads as 0, which turns a minimum count or a waiting time into no limit.
std::int32_t CrossPromotionLocation::GetIntParam(const std::string& param) const {
    return CrossPromotionLocationExtension::GetParam(m_locationInfo.get(), param, std::int32_t{0});
}

bool CrossPromotionLocation::GetBoolParam(const std::string& param) const {
    return CrossPromotionLocationExtension::GetParam(m_locationInfo.get(), param, false);
}

void CrossPromotionLocation::SaveIndex(std::int32_t index) const {
    if (Umbrella::CoreAccess* core = Core())
        core->SetInt(BucketCrossPromotion::CROSS_PROMOTION_LOC_INDEX, index, m_name);
}

void CrossPromotionLocation::Init() {
    Umbrella::CoreAccess* core = Core();
    m_index = core ? core->GetInt(BucketCrossPromotion::CROSS_PROMOTION_LOC_INDEX, 0, m_name) : 0;
    TryWrapIndexInLimits();
    SaveIndex(m_index);
    CheckExpiracy();
    if (IsIndexInLimits()) {
        // An ad chosen earlier is kept when Init runs again; UpdateAd is what replaces it.
        if (!m_currentAd) m_currentAd = m_ads[static_cast<std::size_t>(m_index)];
        if (m_cache) m_cache->CacheVideo(m_currentAd->videoUrl);
    }
}

// With three ads and loopList set, index 3 becomes 0. Without loopList the index stays past the
// end, and CanShow then refuses because the list is used up. The max keeps a negative index from
// turning into a huge unsigned number.
void CrossPromotionLocation::TryWrapIndexInLimits() {
    if (GetBoolParam("loopList") && static_cast<std::size_t>(std::max(m_index, 0)) >= m_ads.size())
        m_index = 0;
}

bool CrossPromotionLocation::IsIndexInLimits() const noexcept {
    return m_index >= 0 && static_cast<std::size_t>(m_index) < m_ads.size();
}

// Detects a changed list by hashing the JSON of its ads and comparing that with the saved hash. A
// change, or a new day where dailyReset is set, stores the hash and sets the saved position to 0.
void CrossPromotionLocation::CheckExpiracy() {
    ZVCore::ArrayList list;
    for (const auto& ad : m_ads)
        if (ad) list.Add(ad->GenerateHashTable(false));
    const std::string hash =
        ZVCore::Encryption::CalculateMD5Hash(ZVServer::Server::JSON::JsonEncode(list).value_or(""));
    Umbrella::CoreAccess* core = Core();
    if (!core) return;
    const bool changed = hash != core->GetString(BucketCrossPromotion::CROSS_PROMOTION_LOC_HASH, "", m_name);
    if (changed || (m_locationInfo && m_locationInfo->dailyReset && IsNewDay())) {
        core->SetString(BucketCrossPromotion::CROSS_PROMOTION_LOC_HASH, hash, m_name);
        SaveIndex(0);
    }
}

// Stores today as it answers, so a second call on the same day returns false. The first run has
// nothing saved, reads -1 and also returns false, since there is no earlier day to compare with.
bool CrossPromotionLocation::IsNewDay() {
    Umbrella::CoreAccess* core = Core();
    if (!core) return false;
    const std::string key = std::string(BucketCrossPromotion::CROSS_PROMOTION_LOC_DAY) + m_name;
    const std::int32_t today = LocalDayOfYear();
    const std::int32_t saved = core->GetInt(key, -1);
    if (saved == -1 || saved != today) core->SetInt(key, today);
    return saved != -1 && saved != today;
}

// Past the end of the list the previous ad stays current.
void CrossPromotionLocation::UpdateAd() {
    if (IsIndexInLimits()) m_currentAd = m_ads[static_cast<std::size_t>(m_index)];
}

// Leaves the current ad alone, so the video and image getters keep describing the old one until
// UpdateAd is called.
std::int32_t CrossPromotionLocation::BumpIndex() {
    ++m_index;
    TryWrapIndexInLimits();
    SaveIndex(m_index);
    return m_index;
}

// Looks one ahead without moving the position. At index 2 of three ads, loopList makes the next
// one 0; without it there is nothing to fetch. An empty list fails the size check in both cases.
void CrossPromotionLocation::CacheNext() {
    std::size_t next = static_cast<std::size_t>(std::max(m_index, 0)) + 1;
    if (next >= m_ads.size() && GetBoolParam("loopList")) next = 0;
    if (next < m_ads.size() && m_cache) m_cache->CacheVideo(m_ads[next]->videoUrl);
}

std::optional<std::string> CrossPromotionLocation::GetVideoPath() const {
    if (!m_currentAd || m_currentAd->videoUrl.empty() || !m_cache) return std::nullopt;
    return m_cache->GetCachedVideo(m_currentAd->videoUrl);
}

// The file is deleted before the list entry because its path is found through that entry. A later
// CacheVideo for this address then downloads it again.
void CrossPromotionLocation::ForgetCurrentVideo() {
    if (!m_currentAd || m_currentAd->videoUrl.empty() || !m_cache) return;
    m_cache->DeleteFromDisk(m_currentAd->videoUrl);
    m_cache->RemoveUrlFromCachedList(m_currentAd->videoUrl);
}

// The two parts are joined as they are, so any slash between them has to come from one of them.
std::optional<std::string> CrossPromotionLocation::GetImage(const std::string& contentHost) const {
    if (!m_currentAd || m_currentAd->backupImageUrl.empty()) return std::nullopt;
    return contentHost + m_currentAd->backupImageUrl;
}

bool CrossPromotionLocation::CanShow() const {
    return !m_ads.empty() && ShowAds() && IsIndexInLimits();
}

// Saying yes has a cost: the counter returns to 0, so call this when an ad will really follow.
// Until the first yes just adsBeforeFirst applies; afterwards both adsBetween and the session
// minimum must be met. With adsBetween at 3, counters 0 to 2 refuse and 3 passes.
bool CrossPromotionLocation::CanShow_AdsBetween() {
    Umbrella::CoreAccess* core = Core();
    if (!core) return false;
    const std::int32_t counter = core->GetInt(BucketCrossPromotion::BANNER_COUNTER, 0, m_name);
    if (core->GetBool(BucketCrossPromotion::BANNER_FIRST, false, m_name)) {
        if (counter < GetIntParam("adsBetween") ||
            s_adsThisSession < GetIntParam("minimumAdsBeforePerSession"))
            return false;
    } else {
        if (counter < GetIntParam("adsBeforeFirst")) return false;
        core->SetBool(BucketCrossPromotion::BANNER_FIRST, true, m_name);
    }
    core->SetInt(BucketCrossPromotion::BANNER_COUNTER, 0, m_name);
    return true;
}

void CrossPromotionLocation::IncreaseAdsBetweenCounter() {
    if (Umbrella::CoreAccess* core = Core())
        core->SetInt(BucketCrossPromotion::BANNER_COUNTER,
                     core->GetInt(BucketCrossPromotion::BANNER_COUNTER, 0, m_name) + 1, m_name);
    // Counted even without a core, and not reset by a yes from CanShow_AdsBetween.
    ++s_adsThisSession;
}

// Counts a boot once: the flag makes later calls return the stored answer without touching the
// counter. With bootsBeforeFirst at 2, the first two boots are refused and raise the counter to 2,
// and the third passes and resets it. From then on bootsBetween is the limit.
bool CrossPromotionLocation::CanShow_BootsBetween() {
    if (s_hasCounterIncreased) return s_canShowCrossPromotionBootsBetween;
    s_hasCounterIncreased = true;
    Umbrella::CoreAccess* core = Core();
    if (!core) return false;
    std::int32_t counter = core->GetInt(BucketCrossPromotion::INTERSTITIAL_BOOT_COUNTER, 0, m_name);
    const bool first = core->GetBool(BucketCrossPromotion::INTERSTITIAL_BOOT_FIRST, false, m_name);
    const std::int32_t needed = GetIntParam(first ? "bootsBetween" : "bootsBeforeFirst");
    if (counter < needed) {
        ++counter;
        s_canShowCrossPromotionBootsBetween = false;
    } else {
        if (!first) core->SetBool(BucketCrossPromotion::INTERSTITIAL_BOOT_FIRST, true, m_name);
        counter = 0;
        s_canShowCrossPromotionBootsBetween = true;
    }
    core->SetInt(BucketCrossPromotion::INTERSTITIAL_BOOT_COUNTER, counter, m_name);
    return s_canShowCrossPromotionBootsBetween;
}

// Both sides are in milliseconds and the comparison is strict: with timeBefore at 5000, exactly 5
// seconds after startup is still too early.
bool CrossPromotionLocation::CanShow_TimeBefore() const {
    return static_cast<float>(eng::Time::RealtimeSinceStartup() * 1000.0) >
           static_cast<float>(GetIntParam("timeBefore"));
}

// Converts milliseconds to seconds, so 2500 gives 2.5 and an absent setting gives no delay.
float CrossPromotionLocation::GetDelayBeforeClose() const {
    return static_cast<float>(GetIntParam("delayBeforeClose")) / 1000.0f;
}

} // namespace ZVCrossPromotion
