/*
 * Turns the nested counter records into tables and back, and builds the keys and starting values
 * of the flat local counter table. Each record converts itself and leaves its parts to the record
 * below, so a player table holds source tables, which hold kind tables. Reading is lenient: a null
 * table or an unreadable number gives zeros. The key functions and the zero table belong together,
 * as the manager looks up its counters by those same keys.
 */
#include "kit/ZVXPromo/LowLatencyCounters/CounterRecords.hpp"

#include <charconv>

namespace ZVXPromo::LowLatencyCounters {

using ZVCore::Hashtable;
using ZVCore::Value;

namespace {

// A text or a number; 0 otherwise.
double Number(const Hashtable& table, std::string_view key) {
    const Value* value = table.Find(key);
    if (!value) return 0;
    if (const std::string* text = value->AsString()) {
        double parsed = 0;
        // from_chars has to use up the whole text, so "12" reads 12 while "12x", " 12" and an
        // empty text read 0. It ignores the locale, so the decimal sign is a point everywhere.
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), parsed);
        return error == std::errc() && end == text->data() + text->size() ? parsed : 0;
    }
    return table.GetDouble(key, 0);
}

} // namespace

Hashtable KindCounters::ToTable() const {
    return Hashtable{{"impressions", impressions}, {"clicks", clicks}, {"ctr", ctr}};
}

// A null table gives the zero record, which lets callers pass on the result of GetHashtable
// untested. Counts are parsed as double and then cut, so "3.7" becomes 3. The rate is taken as
// given, not worked out from the counts.
KindCounters KindCounters::FromTable(const Hashtable* table) {
    KindCounters counters;
    if (!table) return counters;
    counters.impressions = static_cast<std::int32_t>(Number(*table, "impressions"));
    counters.clicks = static_cast<std::int32_t>(Number(*table, "clicks"));
    counters.ctr = static_cast<float>(Number(*table, "ctr"));
    return counters;
}

Hashtable SourceCounters::ToTable() const {
    return Hashtable{{"interstitial", interstitial.ToTable()}, {"reward", reward.ToTable()}};
}

SourceCounters SourceCounters::FromTable(const Hashtable* table) {
    SourceCounters counters;
    if (!table) return counters;
    counters.interstitial = KindCounters::FromTable(table->GetHashtable("interstitial"));
    counters.reward = KindCounters::FromTable(table->GetHashtable("reward"));
    return counters;
}

Hashtable PlayerCounters::ToTable() const {
    return Hashtable{{"xpromo", xpromo.ToTable()}, {"mediator", mediator.ToTable()}, {"ltv", ltv}};
}

PlayerCounters PlayerCounters::FromTable(const Hashtable* table) {
    PlayerCounters counters;
    if (!table) return counters;
    counters.xpromo = SourceCounters::FromTable(table->GetHashtable("xpromo"));
    counters.mediator = SourceCounters::FromTable(table->GetHashtable("mediator"));
    counters.ltv = static_cast<float>(Number(*table, "ltv"));
    return counters;
}

namespace ImpressionKeys {

std::string Count(bool xpromo, bool rewarded, bool clicks, std::string_view scope) {
    return std::string("previous_") + (xpromo ? "mirevon_" : "adlume_") +
           (rewarded ? "reward_" : "interstitial_") + (clicks ? "clicks" : "impressions") +
           std::string(scope);
}

// A part without a value drops out together with its underscore, so neither source nor kind with
// the session scope gives "previous_ctr_session". "_ctr" is thus in every rate key and in no count
// key, which ReturnXPromoPredictStructure relies on.
std::string Rate(std::optional<bool> xpromo, std::optional<bool> rewarded, std::string_view scope) {
    std::string key = "previous_";
    if (xpromo) key += *xpromo ? "mirevon_" : "adlume_";
    if (rewarded) key += *rewarded ? "reward_" : "interstitial_";
    return key + "ctr" + std::string(scope);
}

// The 17 fields of the impression, 36 counts and 31 rates make up the 84. The kind of each zero
// matters too: the manager accepts a stored value only if its kind equals the one set here.
Hashtable Zero() {
    Hashtable table{{"ad_unit", ""},
                    {"app_creative_id", ""},
                    {"app_campaign_id", ""},
                    {"event_timestamp_utc", std::int64_t{0}},
                    {"day", 0},
                    {"minute", 0},
                    {"app_ad_location", ""},
                    {"app_creative_target_game_id", ""},
                    {"app_user_ltv", 0.0},
                    {"clicked", false},
                    {"app_ad_no_fill", false},
                    {"cost", 0.0f},
                    {"model_bid", Value()},
                    {"applied_bid", 0.0f},
                    {"pLTV", Value()},
                    {"app_ad_impressions_count", 0},
                    {"app_ad_unique_id", ""}};
    for (const bool clicks : {false, true}) {
        for (const std::string_view scope : {SCOPE_SERVICE, SCOPE_GAME, SCOPE_DAY, SCOPE_SESSION})
            for (const bool xpromo : {true, false})
                for (const bool rewarded : {false, true})
                    table.Set(Count(xpromo, rewarded, clicks, scope), 0);
        for (const bool rewarded : {false, true})
            table.Set(Count(true, rewarded, clicks, SCOPE_CREATIVE), 0);
    }
    for (const std::string_view scope : {SCOPE_SERVICE, SCOPE_GAME, SCOPE_DAY, SCOPE_SESSION}) {
        for (const bool xpromo : {true, false}) {
            table.Set(Rate(xpromo, false, scope), 0.0f);
            table.Set(Rate(xpromo, true, scope), 0.0f);
            table.Set(Rate(xpromo, std::nullopt, scope), 0.0f);
        }
        table.Set(Rate(std::nullopt, std::nullopt, scope), 0.0f);
    }
    table.Set(Rate(true, false, SCOPE_CREATIVE), 0.0f);
    table.Set(Rate(true, true, SCOPE_CREATIVE), 0.0f);
    table.Set(Rate(true, std::nullopt, SCOPE_CREATIVE), 0.0f);
    return table;
}

} // namespace ImpressionKeys

} // namespace ZVXPromo::LowLatencyCounters
