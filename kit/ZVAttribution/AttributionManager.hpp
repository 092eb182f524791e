// Install attribution: holds the attribution SDK's glue and forwards levels, custom events, pause and
// cross-promotion attribution to it. Needs the facade's attribution types.
#pragma once

#include "kit/ZVAttribution/ProviderBase.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace ZVAttribution {

class AttributionManager {
public:
    using ClickCallback = ProviderBase::ClickCallback;

    AttributionManager();
    ~AttributionManager();

    // Makes the provider and initialises it; the argument (a prototype configuration) is not used.
    void Initialise(const ZVCore::Value& prototypeConfig = {});
    void DoOnApplicationPause(bool paused);

    void SendLevelAchievedEvent(int level, std::optional<float> score);
    void SendEvent(std::string_view eventName, const ProviderBase::Parameters& parameters, int value);
    // Without a provider the callback runs at once with false and no link.
    void AttributeCrossPromoClick(const CrossPromoAttributionInfo& info, ClickCallback callback);
    void AttributeCrossPromoImpression(const CrossPromoAttributionInfo& info);

    [[nodiscard]] ProviderBase* GetProvider() const noexcept { return m_providerBase.get(); }

private:
    std::unique_ptr<ProviderBase> m_providerBase;
};

} // namespace ZVAttribution
