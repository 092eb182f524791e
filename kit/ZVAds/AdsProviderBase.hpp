// One mediation provider of the ads manager: its name and its waterfall status. Needs the kit's Value.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <optional>
#include <string>

namespace ZVAds {

// Least form: filled in with advertising.
class AdsProviderBase {
public:
    virtual ~AdsProviderBase() = default;

    // None while the provider has no status to report.
    [[nodiscard]] virtual std::optional<ZVCore::Value> GetWaterfallStatusData() const = 0;
    [[nodiscard]] virtual std::string GetProviderName() const = 0;
};

} // namespace ZVAds
