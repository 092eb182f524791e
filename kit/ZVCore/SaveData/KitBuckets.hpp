// The kit's save buckets: each names its bucket key and the data keys it owns. SaveDataManager creates
// the first twenty in the order of this file; the last four exist but are never created.
#pragma once

#include "kit/ZVCore/SaveData/BucketBase.hpp"

#include <array>
#include <string>
#include <string_view>

namespace ZVCore {

// A bucket whose key and data keys are the constants BUCKET_KEY and DATA_KEYS of `Derived`.
template <class Derived> class KitBucket : public BucketBase {
public:
    // Calls the base first, then maps each entry of the array to this bucket. Derived is still
    // incomplete while this base class is instantiated, so its constants can be named only inside
    // member bodies, which are compiled later. SaveDataManager passes a fresh dictionary for each
    // bucket and merges the result itself, so clashes with other buckets are not looked for here.
    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        BucketBase::AddKeys(keyBucketDict);
        RegisterKeys(keyBucketDict, Derived::DATA_KEYS);
    }
    // Builds an owned string from the constant. SaveDataManager finds buckets by this text and
    // ignores a second bucket that has the same one, so it must be unique. It also names the saved
    // entry, so changing it leaves existing saves unread.
    [[nodiscard]] std::string GetBucketKey() const override { return std::string(Derived::BUCKET_KEY); }
};

// First in creation order, so if another bucket claims its data key as well, the key stays here.
class BucketDevice : public KitBucket<BucketDevice> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_DEVICE";
    // The quoted text goes into the saved table, not the name of the constant. Renaming the
    // constant does not affect saves, but changing the text makes the old value unreachable unless
    // a hook moves it.
    static constexpr std::string_view VENDOR_ID = "vendor_id";
    // The element count is deduced from the list. A constant left out of it still compiles, but
    // SaveDataManager then finds no bucket for it: getters return the caller's default and setters
    // store nothing.
    static constexpr std::array DATA_KEYS{VENDOR_ID};

    // Replaces the base hook with an empty one, so whatever the base does after a load is skipped
    // for this bucket.
    void ProcessDataFromDisk() override {}
};

// Eleven data keys share one table here, so changing a single value marks the whole table to be
// written again at the next save.
class BucketUseStats : public KitBucket<BucketUseStats> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_USE_STATS";
    static constexpr std::string_view STATS_BOOT_COUNT = "stats_boot_count";
    // Begins with the full text of STATS_BOOT_COUNT. Keys are matched whole, so the two stay
    // apart, but the sub-key "_this_version" on the shorter one would build this same stored key.
    static constexpr std::string_view STATS_BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr std::string_view STATS_SESSION_COUNT = "stats_session_count";
    static constexpr std::string_view STATS_SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr std::string_view STATS_INSTALL_TIME = "stats_install_time";
    static constexpr std::string_view STATS_SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    static constexpr std::string_view ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr std::string_view TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr std::string_view INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr std::string_view CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr std::string_view ORIGINAL_INSTALL_VERSION = "original_install_version";
    // The order of the entries has no effect: SaveDataManager collects them in a hash table and
    // sorts them before merging them into its dictionary.
    static constexpr std::array DATA_KEYS{STATS_BOOT_COUNT,          STATS_BOOT_COUNT_THIS_VERSION,
                                          STATS_SESSION_COUNT,       STATS_SESSION_COUNT_THIS_VERSION,
                                          STATS_INSTALL_TIME,        STATS_SESSION_FINISHED_TIME_STAMP,
                                          ACCUMULATIVE_SESSION_TIME, TOTAL_NUMBER_OF_PLAYS,
                                          INTERSTITIALS_WATCHED,     CURRENT_INSTALL_VERSION,
                                          ORIGINAL_INSTALL_VERSION};
};

// The single key sits in a table of its own, so writing it does not cause another bucket's table
// to be encoded again.
class BucketDebug : public KitBucket<BucketDebug> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_DEBUG";
    static constexpr std::string_view DEBUGGER_SETTINGS = "debugger_settings";
    static constexpr std::array DATA_KEYS{DEBUGGER_SETTINGS};
};

class BucketGameCore : public KitBucket<BucketGameCore> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_GAME_CORE";
    static constexpr std::string_view PROGRESS_MANAGER_LEVEL_INDEX = "progress_manager_level_index";
    static constexpr std::string_view PROGRESS_MANAGER_STAGE_INDEX = "progress_manager_stage_index";
    static constexpr std::string_view CURRENT_LEVEL_DURATION = "current_level_duration";
    static constexpr std::string_view CURRENT_LEVEL_AD_WATCHED_DURATION = "current_level_ad_watched_duration";
    static constexpr std::string_view LAST_STAGE_COMPLETED = "last_stage_completed";
    static constexpr std::string_view SIMPLE_BANK_MONEY_CORE = "simple_bank_money_core";
    // Contains the text of PROGRESS_MANAGER_LEVEL_INDEX after "last_active_". The two are separate
    // values, and setting one does not update the other.
    static constexpr std::string_view LAST_ACTIVE_PROGRESS_MANAGER_LEVEL_INDEX =
        "last_active_progress_manager_level_index";
    static constexpr std::string_view LAST_ACTIVE_PROGRESS_MANAGER_STAGE_INDEX =
        "last_active_progress_manager_stage_index";
    // The texts are upper case from here on, unlike those above. Lookup compares bytes, so
    // "level_attempt_count" would find no bucket.
    static constexpr std::string_view LEVEL_ATTEMPT_COUNT = "LEVEL_ATTEMPT_COUNT";
    static constexpr std::string_view CURRENT_CLIENT_ID = "CURRENT_CLIENT_ID";
    static constexpr std::string_view SURVEY_TIMES_SHOWN = "SURVEY_TIMES_SHOWN";
    static constexpr std::string_view SURVEY_GAME_POPUP_TIMES_SHOWN = "SURVEY_GAME_POPUP_TIMES_SHOWN";
    static constexpr std::string_view SURVEY_BOOT_COUNT_LAST_SHOWN = "SURVEY_BOOT_COUNT_LAST_SHOWN";
    static constexpr std::string_view SURVEY_TIMES_CLOSED = "SURVEY_TIMES_CLOSED";
    // Holds one entry for each of the fourteen data key constants above. A new key needs both the
    // constant and an entry here.
    static constexpr std::array DATA_KEYS{PROGRESS_MANAGER_LEVEL_INDEX,
                                          PROGRESS_MANAGER_STAGE_INDEX,
                                          CURRENT_LEVEL_DURATION,
                                          CURRENT_LEVEL_AD_WATCHED_DURATION,
                                          LAST_STAGE_COMPLETED,
                                          SIMPLE_BANK_MONEY_CORE,
                                          LAST_ACTIVE_PROGRESS_MANAGER_LEVEL_INDEX,
                                          LAST_ACTIVE_PROGRESS_MANAGER_STAGE_INDEX,
                                          LEVEL_ATTEMPT_COUNT,
                                          CURRENT_CLIENT_ID,
                                          SURVEY_TIMES_SHOWN,
                                          SURVEY_GAME_POPUP_TIMES_SHOWN,
                                          SURVEY_BOOT_COUNT_LAST_SHOWN,
                                          SURVEY_TIMES_CLOSED};
};

// Separate from BucketGameCore, with its own saved entry. Data keys of both still end up in one
// dictionary in SaveDataManager, so a text used in one cannot be registered by the other as well.
class BucketCore : public KitBucket<BucketCore> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_CORE";
    // This key and the next are independent values: setting one leaves the other alone, and each
    // reads as the caller's default until it is stored.
    static constexpr std::string_view IDFA_HARD_ANSWERED = "IDFA_HARD_ANSWERED";
    static constexpr std::string_view IDFA_HARD_ACCEPTED = "IDFA_HARD_ACCEPTED";
    static constexpr std::string_view PUSH_NOTIFICATION_ENABLED = "PUSH_NOTIFICATION_ENABLED";
    static constexpr std::string_view PUSH_NOTIFICATION_COUNT = "PUSH_NOTIFICATION_COUNT";
    static constexpr std::array DATA_KEYS{IDFA_HARD_ANSWERED, IDFA_HARD_ACCEPTED, PUSH_NOTIFICATION_ENABLED,
                                          PUSH_NOTIFICATION_COUNT};
};

class BucketAds : public KitBucket<BucketAds> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_ADS";
    static constexpr std::string_view ADS_WATCHED = "ads_watched";
    static constexpr std::string_view CUSTOM_SENTRIX_AD = "custom_sentrix_ad";
    // A short, general word in a dictionary shared by all buckets. A project bucket that also
    // registers "cash" comes after the kit's buckets, so the key stays here and the clash is
    // reported.
    static constexpr std::string_view CASH = "cash";
    static constexpr std::string_view TOTAL_INT_IMPRESSIONS_REVENUE = "total_int_impressions_revenue";
    static constexpr std::string_view TOTAL_INT_IMPRESSIONS_WATCHED = "total_int_impressions_watched";
    static constexpr std::array DATA_KEYS{ADS_WATCHED, CUSTOM_SENTRIX_AD, CASH, TOTAL_INT_IMPRESSIONS_REVENUE,
                                          TOTAL_INT_IMPRESSIONS_WATCHED};
};

// Data keys ending in "_" take a sub-key (the consent id).
class BucketGDPR : public KitBucket<BucketGDPR> {
public:
    // Has no "BUCKET_" prefix, unlike the buckets above. It names the saved entry, so it has to
    // stay as it is for existing saves to load.
    static constexpr std::string_view BUCKET_KEY = "GDPR";
    // With the sub-key "ads" the stored key is "agreed_ads". The bucket is found by the bare
    // "agreed_", so callers pass the two parts separately; "agreed_ads" given as the key matches
    // no bucket.
    static constexpr std::string_view AGREED = "agreed_";
    // Contains "agreed_" but does not begin with it, so no sub-key on AGREED can build one of
    // these stored keys.
    static constexpr std::string_view TIME_AGREED = "time_agreed_";
    static constexpr std::array DATA_KEYS{AGREED, TIME_AGREED};
};

class BucketProducts : public KitBucket<BucketProducts> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_PRODUCTS";
    // The trailing "_" marks a prefix here too: the sub-key "7" gives "VIDEO_REWARD_KEY_7". One
    // registered key can therefore serve many stored values.
    static constexpr std::string_view VIDEO_REWARD_KEY = "VIDEO_REWARD_KEY_";
    static constexpr std::array DATA_KEYS{VIDEO_REWARD_KEY};
};

class BucketSpecialOffer : public KitBucket<BucketSpecialOffer> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_SPECIAL_OFFER";
    // No trailing "_" here, and SaveDataManager adds no separator of its own, so the sub-key "a"
    // would turn this into "last_offer_timea".
    static constexpr std::string_view LAST_OFFER_TIME = "last_offer_time";
    static constexpr std::string_view REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN =
        "repeat_cooldown_boots_at_last_shown";
    static constexpr std::string_view REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN =
        "repeat_cooldown_sessions_at_last_shown";
    static constexpr std::string_view REPEAT_COOLDOWN_LAST_SHOWN_TIME = "repeat_cooldown_last_shown_time";
    static constexpr std::string_view REPEAT_SHOWN_COUNT = "repeat_shown_count";
    static constexpr std::array DATA_KEYS{LAST_OFFER_TIME, REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN,
                                          REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN,
                                          REPEAT_COOLDOWN_LAST_SHOWN_TIME, REPEAT_SHOWN_COUNT};
};

// Despite the name, it has no server handling of its own: it inherits that from BucketBase, as the
// other kit buckets do.
class ServerBucket : public KitBucket<ServerBucket> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_SERVER";
    static constexpr std::string_view GAME_SEGMENT_ID = "game_segment_id";
    static constexpr std::array DATA_KEYS{GAME_SEGMENT_ID};
};

class BucketCrossPromotion : public KitBucket<BucketCrossPromotion> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_CROSS_PROMOTION";
    static constexpr std::string_view INTERSTITIAL_BOOT_COUNTER = "interstitial_boot_counter";
    static constexpr std::string_view INTERSTITIAL_BOOT_FIRST = "interstitial_boot_first";
    static constexpr std::string_view INTERSTITIAL_SHOWN_TIMESTAMP = "interstitial_shown_timestamp";
    static constexpr std::string_view INTERSTITIAL_SHOWN_THIS_SESSION = "interstitial_shown_this_session";
    static constexpr std::string_view BANNER_COUNTER = "banner_counter";
    static constexpr std::string_view BANNER_FIRST = "banner_first";
    // This key and the next two use mixed case, unlike the lower-case ones above. The exact
    // spelling matters, both for finding the bucket and for reading saved values.
    static constexpr std::string_view CROSS_PROMOTION_LOC_HASH = "CrossPromotionLocHash";
    static constexpr std::string_view CROSS_PROMOTION_LOC_INDEX = "CrossPromotionLocIndex";
    static constexpr std::string_view CROSS_PROMOTION_LOC_DAY = "CrossPromotionLocDay";
    static constexpr std::array DATA_KEYS{INTERSTITIAL_BOOT_COUNTER,
                                          INTERSTITIAL_BOOT_FIRST,
                                          INTERSTITIAL_SHOWN_TIMESTAMP,
                                          INTERSTITIAL_SHOWN_THIS_SESSION,
                                          BANNER_COUNTER,
                                          BANNER_FIRST,
                                          CROSS_PROMOTION_LOC_HASH,
                                          CROSS_PROMOTION_LOC_INDEX,
                                          CROSS_PROMOTION_LOC_DAY};
};

class BucketXPromo : public KitBucket<BucketXPromo> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_XPROMO";
    // Close to the "impressions_counter" of XPromoBucketLLE but registered to a different bucket.
    // Using the wrong constant reports no error; it reads or writes the other bucket's value.
    static constexpr std::string_view IMPRESSIONS_COUNT = "impressions_count";
    // This text is also the start of CAMPAIGN_INDEX_TIMESTAMP. The sub-key "timestamp_1" here and
    // the sub-key "1" there both build "campaign_index_timestamp_1" in the same table, so sub-keys
    // of this key must not begin with "timestamp_".
    static constexpr std::string_view CAMPAIGN_INDEX = "campaign_index_";
    static constexpr std::string_view CAMPAIGN_INDEX_TIMESTAMP = "campaign_index_timestamp_";
    static constexpr std::array DATA_KEYS{IMPRESSIONS_COUNT, CAMPAIGN_INDEX, CAMPAIGN_INDEX_TIMESTAMP};
};

// Keeps its table apart from that of BucketXPromo: each has its own saved entry, so a change in
// one does not mark the other for writing.
class XPromoBucketLLE : public KitBucket<XPromoBucketLLE> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_XPROMO_LLE";
    static constexpr std::string_view IMPRESSIONS_COUNTER = "impressions_counter";
    static constexpr std::string_view PLAYER_CREATIVES_COUNTER = "player_creatives_counter";
    static constexpr std::string_view LAST_STORED_DAY = "last_stored_day";
    static constexpr std::array DATA_KEYS{IMPRESSIONS_COUNTER, PLAYER_CREATIVES_COUNTER, LAST_STORED_DAY};
};

class BucketAudio : public KitBucket<BucketAudio> {
public:
    // Like "GDPR", it has no prefix. Bucket keys are case-sensitive, so a lookup for "AUDIO" finds
    // nothing.
    static constexpr std::string_view BUCKET_KEY = "Audio";
    // If a flag like this is saved through SetBool it is held as the int 1 or 0, and GetBool gives
    // true only for 1. While nothing is stored, the caller's default decides.
    static constexpr std::string_view MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr std::string_view SFX_ENABLED = "SFX_ENABLED";
    static constexpr std::array DATA_KEYS{MUSIC_ENABLED, SFX_ENABLED};
};

class BucketRating : public KitBucket<BucketRating> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_RATING";
    static constexpr std::string_view RATING_SHOWN = "RATING_SHOWN";
    // An array of one converts to the span RegisterKeys takes just as a longer one does, so
    // KitBucket needs no special case.
    static constexpr std::array DATA_KEYS{RATING_SHOWN};
};

class BucketHaptic : public KitBucket<BucketHaptic> {
public:
    // Longer than the class name suggests: a lookup for "BUCKET_HAPTIC" finds nothing.
    static constexpr std::string_view BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";
    static constexpr std::string_view HAPTIC_ENABLED = "haptic_enabled";
    static constexpr std::array DATA_KEYS{HAPTIC_ENABLED};
};

class BucketClientAB : public KitBucket<BucketClientAB> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_CLIENT_AB";
    static constexpr std::string_view AB_TEST_GROUP = "AB_TEST_GROUP";
    static constexpr std::array DATA_KEYS{AB_TEST_GROUP};
};

class BucketAnalyticsProviderLocalStorage : public KitBucket<BucketAnalyticsProviderLocalStorage> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";
    static constexpr std::string_view ITEM_COUNT = "item_count";
    // Nothing in this class ties this value to ITEM_COUNT. Code that relies on the two agreeing
    // has to write both.
    static constexpr std::string_view ITEM_JSON = "item_json";
    static constexpr std::array DATA_KEYS{ITEM_COUNT, ITEM_JSON};
};

// Its bucket key is the beginning of the previous bucket's key. Bucket keys are matched whole, so
// the two entries do not mix.
class BucketAnalytics : public KitBucket<BucketAnalytics> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_ANALYTICS";
    static constexpr std::string_view SENT_PLAYER_INSTALL_EVENT = "sent_player_install_event";
    static constexpr std::array DATA_KEYS{SENT_PLAYER_INSTALL_EVENT};
};

// Last of the kit's buckets to be created; the project's buckets follow it, so every kit key is
// already claimed when theirs are merged.
class BucketAttribution : public KitBucket<BucketAttribution> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_ATTRIBUTION";
    static constexpr std::string_view MIGRATED_TO_ATTRIVO = "migrated_to_attrivo";
    static constexpr std::string_view ATTR_TOTAL_IMPRESSIONS = "attr_total_impressions";
    static constexpr std::string_view ATTR_TOTAL_REVENUE = "attr_total_revenue";
    static constexpr std::string_view CURRENT_CV = "current_cv";
    static constexpr std::string_view REVENUE_SINCE_LAST_CV_UPDATE = "revenue_since_last_cv_update";
    static constexpr std::string_view SESSION_TIME_SINCE_LAST_CV_UPDATE = "session_time_since_last_cv_update";
    static constexpr std::array DATA_KEYS{MIGRATED_TO_ATTRIVO,          ATTR_TOTAL_IMPRESSIONS,
                                          ATTR_TOTAL_REVENUE,           CURRENT_CV,
                                          REVENUE_SINCE_LAST_CV_UPDATE, SESSION_TIME_SINCE_LAST_CV_UPDATE};
};

// Kept for their keys only: never created, so they own no data keys.
class BucketBank : public KitBucket<BucketBank> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_BANK";
    // The element type is spelled out because an empty list gives nothing to deduce it from. The
    // array has to exist for KitBucket::AddKeys to compile, and as an empty span it registers
    // nothing.
    static constexpr std::array<std::string_view, 0> DATA_KEYS{};
};

// Bringing it into use takes a line in SaveDataManager::CreateBuckets and entries in DATA_KEYS.
// Without the entries, the manager's getters and setters could not reach its table.
class BucketMission : public KitBucket<BucketMission> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_MISSION";
    static constexpr std::array<std::string_view, 0> DATA_KEYS{};
};

// The kit does not occupy this bucket key, so GetBucketByStorageKey returns null for it unless the
// project supplies a bucket that uses it.
class BucketQuests : public KitBucket<BucketQuests> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_QUESTS";
    static constexpr std::array<std::string_view, 0> DATA_KEYS{};
};

// SaveDataManager::DeleteAll visits only created buckets, so the kit does not clear an entry
// stored under this key.
class BucketPalette : public KitBucket<BucketPalette> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_PALETTE";
    static constexpr std::array<std::string_view, 0> DATA_KEYS{};
};

} // namespace ZVCore
