/*
 * Hands clicks and impressions to the attribution SDK and holds at most one waiting click
 * callback, which AttributeClick and OnOpenStoreLinkGenerated both take from the same slot, so it
 * runs once.
 */
#include "kit/ZVAttribution/AttrivoCrossPromoManager.hpp"

#include "engine/sdk/InstallAttribution.hpp"

namespace ZVAttribution {

void AttrivoCrossPromoManager::AttributeClick(const CrossPromoAttributionInfo* info, ClickCallback callback) {
    m_callback = std::move(callback);
    if (!info) {
        // The slot is emptied before the call, so a callback that starts another click keeps its
        // new entry.
        ClickCallback done = std::move(m_callback);
        m_callback = nullptr;
        if (done) done(false, std::nullopt);
        return;
    }
    eng::sdk::InstallAttribution::AttributeAndOpenStore(info->AppId, info->Campaign, info->Params);
    // A link delivered during the SDK call has already emptied the slot; otherwise the click is
    // answered here, true but without a link.
    ClickCallback done = std::move(m_callback);
    m_callback = nullptr;
    if (done) done(true, std::nullopt);
}

void AttrivoCrossPromoManager::AttributeImpression(const CrossPromoAttributionInfo* info) {
    if (info)
        eng::sdk::InstallAttribution::RecordCrossPromoteImpression(info->AppId, info->Campaign, info->Params);
}

void AttrivoCrossPromoManager::OnOpenStoreLinkGenerated(const std::string& link) {
    ClickCallback done = std::move(m_callback);
    m_callback = nullptr;
    if (done) done(!link.empty(), link.empty() ? std::nullopt : std::optional<std::string>(link));
}

} // namespace ZVAttribution
