// The analytics parameter catalogue: one class per parameter with its JSON key (Name) and value type
// (Type), so events address their parameters by class and never by raw key. Needs the kit's Value.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

// What every parameter class answers.
template <class P>
concept BaseParameterType = requires {
    { P::Name() } -> std::convertible_to<std::string_view>;
    { P::Type() } -> std::convertible_to<ZVCore::ValueKind>;
    typename P::ValueType;
};

namespace detail {
template <class T> struct KindOf;
// Text parameters own their value type as std::string, not as a view or a char pointer.
// GetDictValue compares the requested type with this one exactly, so asking a text parameter for
// std::string_view compiles but yields an empty view even when a text is held.
template <> struct KindOf<std::string> {
    // The String kind also switches on the length limit in BaseSchema::Store, which no other kind
    // has. A text of exactly 16384 bytes is stored and one of 16385 is dropped. The count is in
    // bytes, so text with multi-byte characters reaches the limit with fewer characters.
    static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::String;
};
// Specialisations match the exact type, with none of the promotions an overloaded function would
// apply. A short or an unsigned 32-bit type therefore has no kind of its own and cannot serve as a
// ValueType unless it gets a specialisation.
template <> struct KindOf<std::int32_t> {
    // Store tests kinds for equality and not whether the number would fit. A value of kind Long
    // that holds 5 is dropped for an Int parameter, so a caller with a 64-bit count has to narrow
    // it first and handle the range itself.
    static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::Int;
};
// Needed for values such as the epoch milliseconds that BaseSchema stores: 1,700,000,000,000 is
// far above the 32-bit maximum of 2,147,483,647. Keep the fixed-width name here, since
// std::int64_t is long on some platforms and long long on others, and the one it does not name has
// no specialisation.
template <> struct KindOf<std::int64_t> {
    // No widening happens on the way in: an Int value of 5 is dropped for a Long parameter,
    // although it would fit. Changing a catalogue entry from Int to Long therefore also means
    // changing the callers that pass 32-bit values, or their values vanish from the event with
    // only a warning in the log.
    static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::Long;
};
// Kept apart from double although C++ converts between the two freely. A Double value of 0.5 is
// dropped for a Float parameter, even though both types hold 0.5 exactly, so a caller needs a
// float such as 0.5f. Store also rejects NaN and the infinities for this kind.
template <> struct KindOf<float> { static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::Float; };
// Carries the same finite-number check as Float. GetDictValue<P, float> on a Double parameter
// returns 0 whatever is held, because its type test comes before the lookup; read such a parameter
// as double.
template <> struct KindOf<double> { static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::Double; };
// A bool converts silently to an integer in C++, yet its kind here is separate, so an Int value of
// 1 is dropped for a Bool parameter. On reading, a stored false and a missing entry both come back
// from GetDictValue as false; look the key up in GetParameters where the difference matters.
template <> struct KindOf<bool> { static constexpr ZVCore::ValueKind VALUE = ZVCore::ValueKind::Bool; };
using Text = std::string;
using Int = std::int32_t;
using Long = std::int64_t;
using Float = float;
using Double = double;
using Bool = bool;
} // namespace detail

namespace AnalyticParameterTypes {

// Defines a stateless class that serves as a template argument. T is pasted after detail::, so it
// must be one of the aliases above. Type() is derived from ValueType, so the two cannot disagree:
// AppAdTime with Long gives std::int64_t, "app_ad_time" and ValueKind::Long. The key is a literal,
// so the view from Name() stays valid for the whole run. Class name and key are independent, as
// GameBundleName with "bundle_id" shows: renaming a class leaves the sent data alone, while
// editing a key changes it. Keys must be unique, since two classes sharing one would overwrite the
// same table entry.
#define ZV_ANALYTIC_PARAMETER(ClassName, key, T)                                                             \
    struct ClassName {                                                                                       \
        using ValueType = detail::T;                                                                         \
        static constexpr std::string_view Name() noexcept { return key; }                                    \
        static constexpr ZVCore::ValueKind Type() noexcept { return detail::KindOf<ValueType>::VALUE; }      \
    };
// Text
ZV_ANALYTIC_PARAMETER(AppActionContext, "app_action_context", Text)
ZV_ANALYTIC_PARAMETER(AppActionID, "app_action_id", Text)
ZV_ANALYTIC_PARAMETER(AppActionType, "app_action_type", Text)
ZV_ANALYTIC_PARAMETER(AppAdABGroup, "app_ad_ab_group", Text)
ZV_ANALYTIC_PARAMETER(AppAdCompetitorBestMediatorName, "app_ad_competitor_best_mediator_name", Text)
ZV_ANALYTIC_PARAMETER(AppAdAllCompetitorsAuctionResultJson, "app_ad_competitors_auction_result_json", Text)
ZV_ANALYTIC_PARAMETER(AppAdContext, "app_ad_context", Text)
ZV_ANALYTIC_PARAMETER(AppAdCountry, "app_ad_country", Text)
ZV_ANALYTIC_PARAMETER(AppAdCurrency, "app_ad_currency", Text)
ZV_ANALYTIC_PARAMETER(AppAdData, "app_ad_data", Text)
ZV_ANALYTIC_PARAMETER(AppAdGroupID, "app_ad_group_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdGroupName, "app_ad_group_name", Text)
ZV_ANALYTIC_PARAMETER(AppAdGroupType, "app_ad_group_type", Text)
ZV_ANALYTIC_PARAMETER(AppAdID, "app_ad_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdImpressionID, "app_ad_impression_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdLocation, "app_ad_location", Text)
ZV_ANALYTIC_PARAMETER(AppAdNetworkName, "app_ad_network_name", Text)
ZV_ANALYTIC_PARAMETER(AppAdNetworkPlacementID, "app_ad_network_placement_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdPrecision, "app_ad_precision", Text)
ZV_ANALYTIC_PARAMETER(AppAdProvider, "app_ad_provider", Text)
ZV_ANALYTIC_PARAMETER(AppAdRejectionCauseMediator, "app_ad_rejection_cause_mediator", Text)
ZV_ANALYTIC_PARAMETER(AppAdRejectionCauseSystem, "app_ad_rejection_cause_system", Text)
ZV_ANALYTIC_PARAMETER(AppAdRejectionCauseXpromo, "app_ad_rejection_cause_xpromo", Text)
ZV_ANALYTIC_PARAMETER(AppAdSegmentName, "app_ad_segment_name", Text)
ZV_ANALYTIC_PARAMETER(AppAdType, "app_ad_type", Text)
ZV_ANALYTIC_PARAMETER(AppAdUniqueID, "app_ad_unique_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdUnitFormat, "app_ad_unit_format", Text)
ZV_ANALYTIC_PARAMETER(AppAdUnitID, "app_ad_unit_id", Text)
ZV_ANALYTIC_PARAMETER(AppAdUnitName, "app_ad_unit_name", Text)
ZV_ANALYTIC_PARAMETER(AppAdVersion, "app_ad_version", Text)
ZV_ANALYTIC_PARAMETER(AppAttributionContext, "app_attribution_context", Text)
ZV_ANALYTIC_PARAMETER(AppAttributionType, "app_attribution_type", Text)
ZV_ANALYTIC_PARAMETER(AppCampaignID, "app_campaign_id", Text)
ZV_ANALYTIC_PARAMETER(AppCampaignBaltorCampaignName, "app_campaign_baltor_campaign_name", Text)
ZV_ANALYTIC_PARAMETER(AppCampaignType, "app_campaign_type", Text)
ZV_ANALYTIC_PARAMETER(AppCreativeID, "app_creative_id", Text)
ZV_ANALYTIC_PARAMETER(AppCreativeStageType, "app_creative_stage_type", Text)
ZV_ANALYTIC_PARAMETER(AppCreativeStageUrl, "app_creative_stage_url", Text)
ZV_ANALYTIC_PARAMETER(AppCreativeTargetGameID, "app_creative_target_game_id", Text)
ZV_ANALYTIC_PARAMETER(AppInstallID, "app_install_id", Text)
ZV_ANALYTIC_PARAMETER(AppSessionID, "app_session_id", Text)
ZV_ANALYTIC_PARAMETER(GameBundleName, "bundle_id", Text)
ZV_ANALYTIC_PARAMETER(EventInfoType, "event_info_type", Text)
ZV_ANALYTIC_PARAMETER(EventJointID, "event_join_id", Text)
ZV_ANALYTIC_PARAMETER(GameAdvertiserID, "game_advertiser_id", Text)
ZV_ANALYTIC_PARAMETER(GameAttrivoID, "game_attrivo_id", Text)
ZV_ANALYTIC_PARAMETER(GameCurrencyContext, "game_currency_context", Text)
ZV_ANALYTIC_PARAMETER(GameCurrencyType, "game_currency_type", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceCountry, "game_device_country", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceModel, "game_device_model", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceOS, "game_device_os", Text)
ZV_ANALYTIC_PARAMETER(GameDevicePlatform, "game_device_platform", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceProcessorType, "game_device_processor_type", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceType, "game_device_type", Text)
ZV_ANALYTIC_PARAMETER(GameDeviceVersion, "game_device_version", Text)
ZV_ANALYTIC_PARAMETER(GameInfoID, "game_info_id", Text)
ZV_ANALYTIC_PARAMETER(GameItemContext, "game_item_context", Text)
ZV_ANALYTIC_PARAMETER(GameItemType, "game_item_type", Text)
ZV_ANALYTIC_PARAMETER(GameLevelContext, "game_level_context", Text)
ZV_ANALYTIC_PARAMETER(GameLevelID, "game_level_id", Text)
ZV_ANALYTIC_PARAMETER(GameLevelType, "game_level_type", Text)
ZV_ANALYTIC_PARAMETER(GameMLName, "game_ml_name", Text)
ZV_ANALYTIC_PARAMETER(GameMLQuestion, "game_ml_question", Text)
ZV_ANALYTIC_PARAMETER(GameMLTreatmentGroup, "game_ml_treatment_group", Text)
ZV_ANALYTIC_PARAMETER(GameMLValue, "game_ml_value", Text)
ZV_ANALYTIC_PARAMETER(GamePlayerID, "game_player_id", Text)
ZV_ANALYTIC_PARAMETER(GameSegmentID, "game_segment_id", Text)
ZV_ANALYTIC_PARAMETER(GameSessionID, "game_session_id", Text)
ZV_ANALYTIC_PARAMETER(GameStageContext, "game_stage_context", Text)
ZV_ANALYTIC_PARAMETER(GameStageEnvObjectID, "game_stage_env_object_id", Text)
ZV_ANALYTIC_PARAMETER(GameStageEnvObjectType, "game_stage_env_object_type", Text)
ZV_ANALYTIC_PARAMETER(GameStageID, "game_stage_id", Text)
ZV_ANALYTIC_PARAMETER(GameStageItem, "game_stage_item", Text)
ZV_ANALYTIC_PARAMETER(GameStageOutcome, "game_stage_outcome", Text)
ZV_ANALYTIC_PARAMETER(GameStagePlayerObjectID, "game_stage_player_object_id", Text)
ZV_ANALYTIC_PARAMETER(GameStagePlayerObjectType, "game_stage_player_object_type", Text)
ZV_ANALYTIC_PARAMETER(GameStageRewardID, "game_stage_reward_id", Text)
ZV_ANALYTIC_PARAMETER(GameStageRewardType, "game_stage_reward_type", Text)
ZV_ANALYTIC_PARAMETER(GameStageType, "game_stage_type", Text)
ZV_ANALYTIC_PARAMETER(GameVendorID, "game_vendor_id", Text)
ZV_ANALYTIC_PARAMETER(GameSecretHash, "hash", Text)
ZV_ANALYTIC_PARAMETER(ZorvelSDKVersion, "zorvel_sdk_version", Text)
// Int
ZV_ANALYTIC_PARAMETER(AppActionValue, "app_action_value", Int)
ZV_ANALYTIC_PARAMETER(AppAdGroupPriority, "app_ad_group_priority", Int)
ZV_ANALYTIC_PARAMETER(AppAdImpressionsCount, "app_ad_impressions_count", Int)
ZV_ANALYTIC_PARAMETER(AppAdPartitionIndex, "app_ad_partition_index", Int)
ZV_ANALYTIC_PARAMETER(AppAdStackCount, "app_ad_stack_count", Int)
ZV_ANALYTIC_PARAMETER(AppAdStageIndex, "app_ad_stage_index", Int)
ZV_ANALYTIC_PARAMETER(AppAdValue, "app_ad_value", Int)
ZV_ANALYTIC_PARAMETER(AppAttributionValue, "app_attribution_value", Int)
ZV_ANALYTIC_PARAMETER(AppCampaignImpressionIndex, "app_campaign_impression_index", Int)
ZV_ANALYTIC_PARAMETER(EventInfoTimezoneOffset, "event_info_timezone_offset", Int)
ZV_ANALYTIC_PARAMETER(GameBootCount, "game_boot_count", Int)
ZV_ANALYTIC_PARAMETER(GameDeviceAvailableDiskSpace, "game_device_available_disk_space", Int)
ZV_ANALYTIC_PARAMETER(GameDeviceAvailableRam, "game_device_available_ram", Int)
ZV_ANALYTIC_PARAMETER(GameDeviceScreenHeight, "game_device_screen_height", Int)
ZV_ANALYTIC_PARAMETER(GameDeviceScreenWidth, "game_device_screen_width", Int)
ZV_ANALYTIC_PARAMETER(GameDeviceSystemMemory, "game_device_system_memory", Int)
ZV_ANALYTIC_PARAMETER(GameItemValue, "game_item_value", Int)
ZV_ANALYTIC_PARAMETER(GameLevelValue, "game_level_value", Int)
ZV_ANALYTIC_PARAMETER(GameStageBalance, "game_stage_balance", Int)
ZV_ANALYTIC_PARAMETER(GameStageCount, "game_stage_count", Int)
ZV_ANALYTIC_PARAMETER(GameStageEnvObjectCount, "game_stage_env_object_count", Int)
ZV_ANALYTIC_PARAMETER(GameStageEnvObjectDamage, "game_stage_env_object_damage", Int)
ZV_ANALYTIC_PARAMETER(GameStageEnvObjectHealth, "game_stage_env_object_health", Int)
ZV_ANALYTIC_PARAMETER(GameStagePlayerObjectCount, "game_stage_player_object_count", Int)
ZV_ANALYTIC_PARAMETER(GameStagePlayerObjectDamage, "game_stage_player_object_damage", Int)
ZV_ANALYTIC_PARAMETER(GameStagePlayerObjectHealth, "game_stage_player_object_health", Int)
ZV_ANALYTIC_PARAMETER(GameStagePosition, "game_stage_position", Int)
ZV_ANALYTIC_PARAMETER(GameStageScore, "game_stage_score", Int)
ZV_ANALYTIC_PARAMETER(GameStageValue, "game_stage_value", Int)
// Long
ZV_ANALYTIC_PARAMETER(AppAdLoadTime, "app_ad_load_time", Long)
ZV_ANALYTIC_PARAMETER(AppAdTime, "app_ad_time", Long)
ZV_ANALYTIC_PARAMETER(AppPlayTime, "app_play_time", Long)
ZV_ANALYTIC_PARAMETER(EventInfoCreated, "event_info_created", Long)
ZV_ANALYTIC_PARAMETER(EventInfoCreatedNTP, "event_info_created_ntp", Long)
ZV_ANALYTIC_PARAMETER(EventInfoSubmitted, "event_info_submitted", Long)
ZV_ANALYTIC_PARAMETER(GameCurrencyAdjustment, "game_currency_adjustment", Long)
ZV_ANALYTIC_PARAMETER(GameCurrencyBalance, "game_currency_balance", Long)
ZV_ANALYTIC_PARAMETER(GameStageDuration, "game_stage_duration", Long)
// Float
ZV_ANALYTIC_PARAMETER(AppAdBid, "app_ad_bid_usd", Float)
ZV_ANALYTIC_PARAMETER(AppAttributionCummulative, "app_attribution_cummulative", Float)
ZV_ANALYTIC_PARAMETER(AppCampaignBid, "app_campaign_bid", Float)
ZV_ANALYTIC_PARAMETER(AppCampaignLtv, "app_campaign_ltv", Float)
ZV_ANALYTIC_PARAMETER(AppCampaignMinBid, "app_campaign_min_bid", Float)
ZV_ANALYTIC_PARAMETER(AppCampaignProbability, "app_campaign_probability", Float)
ZV_ANALYTIC_PARAMETER(AppFrameRate, "app_frame_rate", Float)
ZV_ANALYTIC_PARAMETER(AppUserLtv, "app_user_ltv", Float)
ZV_ANALYTIC_PARAMETER(GameDeviceNetworkBandwidth, "game_device_network_bandwidth", Float)
ZV_ANALYTIC_PARAMETER(GameDeviceScreenDpi, "game_device_screen_dpi", Float)
ZV_ANALYTIC_PARAMETER(GameDeviceScreenSize, "game_device_screen_size", Float)
ZV_ANALYTIC_PARAMETER(GameLoadDuration, "game_load_duration", Float)
ZV_ANALYTIC_PARAMETER(GameSettingsDuration, "game_settings_duration", Float)
ZV_ANALYTIC_PARAMETER(GameStageDistance, "game_stage_distance", Float)
ZV_ANALYTIC_PARAMETER(GameStageProgression, "game_stage_progression", Float)
// Double
ZV_ANALYTIC_PARAMETER(AppAdCompetitorBestBid, "app_ad_competitor_best_bid", Double)
ZV_ANALYTIC_PARAMETER(AppAdLifetimeRevenue, "app_ad_lifetime_revenue", Double)
ZV_ANALYTIC_PARAMETER(AppAdPlayerScore, "app_ad_player_score", Double)
ZV_ANALYTIC_PARAMETER(AppAdPublisherRevenue, "app_ad_publisher_revenue", Double)
ZV_ANALYTIC_PARAMETER(AppAdThresholdValue, "app_ad_threshold_value", Double)
// Bool
ZV_ANALYTIC_PARAMETER(AppActionAccepted, "app_action_accepted", Bool)
ZV_ANALYTIC_PARAMETER(AppAdNoFill, "app_ad_no_fill", Bool)
ZV_ANALYTIC_PARAMETER(AppAdSimulation, "app_ad_simulation", Bool)
ZV_ANALYTIC_PARAMETER(GameReinstall, "game_reinstall", Bool)
ZV_ANALYTIC_PARAMETER(GameSettingsReceived, "game_settings_received", Bool)
ZV_ANALYTIC_PARAMETER(GameStageRewardUsed, "game_stage_reward_used", Bool)
#undef ZV_ANALYTIC_PARAMETER

// The value type of a catalogued key; Unsupported for a key the catalogue does not hold.
[[nodiscard]] ZVCore::ValueKind TypeOfKey(std::string_view key) noexcept;

} // namespace AnalyticParameterTypes

} // namespace ZVAnalytics::Analytics
