// The low-latency counter records: impressions, clicks and click-through rate per ad kind, grouped per
// source (cross-promotion, mediation) and per player, with their table forms. Needs zv_core (Value).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVXPromo::LowLatencyCounters {

struct KindCounters {
    std::int32_t impressions = 0;
    std::int32_t clicks = 0;
    float ctr = 0;

    [[nodiscard]] ZVCore::Hashtable ToTable() const;
    // Numbers given as texts (the counter service's form) or as numbers; anything else reads 0.
    static KindCounters FromTable(const ZVCore::Hashtable* table);
};

// "interstitial" and "reward".
struct SourceCounters {
    KindCounters interstitial;
    KindCounters reward;

    [[nodiscard]] KindCounters& Kind(bool rewarded) { return rewarded ? reward : interstitial; }
    [[nodiscard]] const KindCounters& Kind(bool rewarded) const { return rewarded ? reward : interstitial; }
    [[nodiscard]] ZVCore::Hashtable ToTable() const;
    static SourceCounters FromTable(const ZVCore::Hashtable* table);
};

// "xpromo", "mediator" and "ltv".
struct PlayerCounters {
    SourceCounters xpromo;
    SourceCounters mediator;
    float ltv = 0;

    [[nodiscard]] ZVCore::Hashtable ToTable() const;
    static PlayerCounters FromTable(const ZVCore::Hashtable* table);
};

// Keys of the local counters and of a logged impression, in their stored order.
namespace ImpressionKeys {
// "previous_<mirevon|adlume>_<interstitial|reward>_<impressions|clicks><scope>".
[[nodiscard]] std::string Count(bool xpromo, bool rewarded, bool clicks, std::string_view scope);
// "previous_<mirevon_|adlume_|><interstitial_|reward_|>ctr<scope>".
[[nodiscard]] std::string Rate(std::optional<bool> xpromo, std::optional<bool> rewarded,
                               std::string_view scope);
// All 84 keys with their zero values.
[[nodiscard]] ZVCore::Hashtable Zero();
} // namespace ImpressionKeys

inline constexpr std::string_view SCOPE_SERVICE = "";
inline constexpr std::string_view SCOPE_GAME = "_game";
inline constexpr std::string_view SCOPE_DAY = "_game_day";
inline constexpr std::string_view SCOPE_SESSION = "_session";
inline constexpr std::string_view SCOPE_CREATIVE = "_creative";

} // namespace ZVXPromo::LowLatencyCounters
