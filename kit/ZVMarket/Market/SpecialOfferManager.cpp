/*
 * Picks the first offer in the list that qualifies at a location and shows it in a popup.
 * SetSpecialOffers takes the list and starts the image downloads, whose textures arrive later by
 * callback and are kept by offer id. A show request walks the list in order and tests ownership,
 * location, image, repeats with cool-down, and triggers, stopping at the first offer that passes.
 * Initialise must run before SetSpecialOffers, because the image base is read from the delegate
 * when loading starts. Saved counts and times are read here, not written.
 */
#include "kit/ZVMarket/Market/SpecialOfferManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Network/NetworkSettings.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Web/WebImage.hpp"
#include "kit/ZVMarket/Market/InventoryItemManager.hpp"
#include "kit/ZVMarket/Market/MarketDelegate.hpp"
#include "kit/ZVMarket/Market/ProductManager.hpp"
#include "kit/ZVMarket/UI/SpecialOfferPopup.hpp"

#include <algorithm>
#include <set>

namespace ZVMarket::Market {
namespace {

constexpr std::string_view LOG_CATEGORY = "SpecialOfferManager";
using Keys = ZVCore::BucketSpecialOffer;

ZVCore::UseStatsManager* UseStats() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetUseStats() : nullptr;
}

std::int64_t SavedLong(std::string_view key, std::string_view subKey) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetLong(key, 0, subKey) : 0;
}

// A missing core reads as 0, the same default that is passed for the key, so an offer then counts
// as never shown.
std::int32_t SavedInt(std::string_view key, std::string_view subKey) {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetInt(key, 0, subKey) : 0;
}

// The trigger's current value; none for an unknown condition type.
std::optional<std::int64_t> TriggerValue(std::string_view type) {
    ZVCore::UseStatsManager* stats = UseStats();
    // Without use statistics the value is 0 instead of none: the condition stays known, and a
    // threshold above 0 fails.
    if (type == SpecialOfferManager::TRIGGER_TYPE_BOOT_COUNT) return stats ? stats->GetNumberOfBoots() : 0;
    if (type == SpecialOfferManager::TRIGGER_TYPE_SESSION_COUNT)
        return stats ? stats->GetNumberOfSessions() : 0;
    if (type == SpecialOfferManager::TRIGGER_TYPE_TIME_SINCE_INSTALL)
        return stats ? stats->GetTimeSinceInstallTime() : 0;
    // With no saved time this is the whole epoch time, so a threshold of one day (86400000 ms)
    // passes when no offer has been recorded yet.
    if (type == SpecialOfferManager::TRIGGER_TYPE_TIME_SINCE_LAST_OFFER)
        return eng::Time::EpochMs() - SavedLong(Keys::LAST_OFFER_TIME, {});
    if (type == SpecialOfferManager::TRIGGER_TYPE_TIME_SINCE_SESSION_START)
        return stats ? stats->GetTimeSinceSessionStartTime() : 0;
    if (type == SpecialOfferManager::TRIGGER_INTERSTITIALS_WATCHED)
        return stats ? stats->GetInterstitialsWatched() : 0;
    return std::nullopt;
}

} // namespace

void SpecialOfferManager::Initialise(ProductManager* productManager,
                                     InventoryItemManager* inventoryItemManager, MarketDelegate* del) {
    m_productManager = productManager;
    m_inventoryItemManager = inventoryItemManager;
    m_delegate = del;
}

void SpecialOfferManager::SetSpecialOffers(const std::vector<std::shared_ptr<Offer>>& offers) {
    // Textures are not cleared with the list, so an offer that comes back under the same id can
    // qualify before its new download ends.
    m_specialOffers.clear();
    std::set<std::string, std::less<>> seen;
    for (const auto& offer : offers) {
        if (!offer) continue;
        // The first offer under an id wins: textures and saved counters are keyed by that id, so
        // two offers would share them.
        if (!seen.insert(offer->objectID).second) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "special offer " + offer->objectID + " is listed twice");
            continue;
        }
        m_specialOffers.push_back(offer);
    }
    LoadImages();
}

void SpecialOfferManager::LoadImages() {
    for (const auto& offer : m_specialOffers)
        if (offer->imageURL && !offer->imageURL->empty()) LoadImage(offer);
}

void SpecialOfferManager::LoadImage(const std::shared_ptr<Offer>& offer) {
    const std::string base = m_delegate ? m_delegate->GetSpecialOfferImageBaseURL() : std::string();
    // Without a base the offer gets no new texture, and one that names an image cannot qualify
    // until it has one.
    if (base.empty()) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "no image base is set: the image of offer " + offer->objectID + " cannot load");
        return;
    }
    // The download may finish after this manager is gone. The weak pointer expires together with
    // m_alive, and the callback tests it before it uses this.
    const std::weak_ptr<const bool> alive = m_alive;
    const std::string id = offer->objectID;
    // Base and image path are joined as they stand, with no separator added. A failed download is
    // ignored, which leaves the offer without a texture from this request.
    ZVCore::WebImage::Request(
        base + offer->imageURL.value_or(""),
        [this, alive, id](const ZVCore::ServerImage& image) {
            if (alive.lock() && image.texture) AddImageForID(id, image.texture);
        },
        [](const std::string&) {}, nullptr, std::string(IMAGE_CANCEL_KEY), -1.0f);
}

void SpecialOfferManager::AddImageForID(const std::string& id, std::shared_ptr<const eng::Image> texture) {
    m_specialOfferTextures[id] = std::move(texture);
}

bool SpecialOfferManager::PassesOwnership(const Offer& offer) const {
    if (!m_productManager || !m_inventoryItemManager) return true;
    if (offer.oldProductCode && !offer.oldProductCode->empty()) {
        const auto old = m_productManager->GetProductWithCode(*offer.oldProductCode);
        // A purchased old product decides at once and the new product is not looked at: the offer
        // passes if the old one is consumable and is blocked otherwise.
        if (old && m_inventoryItemManager->HasPurchasedProduct(old)) return old->consumable;
    }
    if (offer.productCode && !offer.productCode->empty()) {
        const auto product = m_productManager->GetProductWithCode(*offer.productCode);
        if (product && m_inventoryItemManager->HasPurchasedProduct(product) && !product->consumable)
            return false;
    }
    return true;
}

bool SpecialOfferManager::PassesRepeatAndCooldown(const Offer& offer) const {
    const std::int32_t shown = SavedInt(Keys::REPEAT_SHOWN_COUNT, offer.objectID);
    // A repeat count of -1 lifts the limit.
    if (offer.repeatCount != -1 && shown > offer.repeatCount) return false;
    // The cool-downs measure from the last showing, so an offer never shown skips them.
    if (shown == 0) return true;
    if (eng::Time::EpochMs() - SavedLong(Keys::REPEAT_COOLDOWN_LAST_SHOWN_TIME, offer.objectID) <
        offer.cooldownTimer)
        return false;
    ZVCore::UseStatsManager* stats = UseStats();
    const std::int32_t boots = stats ? stats->GetNumberOfBoots() : 0;
    const std::int32_t sessions = stats ? stats->GetNumberOfSessions() : 0;
    // All three cool-downs must have run out. With cooldownBoots 3 and a last showing at boot 10,
    // boot 12 gives 2 and fails, boot 13 gives 3 and passes.
    if (boots - SavedInt(Keys::REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, offer.objectID) < offer.cooldownBoots)
        return false;
    return sessions - SavedInt(Keys::REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, offer.objectID) >=
           offer.cooldownSessions;
}

// Every trigger must pass, and an offer without triggers never qualifies. Order matters for
// unknown conditions: with 5 boots, "boot_count 3, unknown" passes because the known one passed
// first, while "unknown, boot_count 3" fails at once.
bool SpecialOfferManager::PassesTriggers(const Offer& offer) {
    if (!offer.triggers || offer.triggers->empty()) return false;
    bool anyPassed = false;
    for (const auto& trigger : *offer.triggers) {
        if (!trigger) return false;
        const std::optional<std::int64_t> current = TriggerValue(trigger->conditionType.value_or(""));
        // An unknown condition follows the ones before it.
        const bool passed = current ? *current >= trigger->value : anyPassed;
        if (!passed) return false;
        anyPassed = true;
    }
    return true;
}

std::shared_ptr<SpecialOfferManager::Offer>
SpecialOfferManager::FindValidSpecialOfferAtLocation(std::string_view location) const {
    if (ZVCore::NetworkSettings().IsAirplaneMode()) return nullptr;
    for (const auto& offer : m_specialOffers) {
        if (!PassesOwnership(*offer)) continue;
        // An offer that lists no locations is valid at any location.
        if (offer->locations && !offer->locations->empty() &&
            std::find(offer->locations->begin(), offer->locations->end(), location) ==
                offer->locations->end())
            continue;
        // An offer that names an image waits for its texture, so it does not open with the picture
        // still missing; later offers in the list get their chance meanwhile.
        if (offer->imageURL && !offer->imageURL->empty() && !m_specialOfferTextures.contains(offer->objectID))
            continue;
        if (!PassesRepeatAndCooldown(*offer)) continue;
        if (!PassesTriggers(*offer)) continue;
        return offer;
    }
    return nullptr;
}

bool SpecialOfferManager::TryShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopup) {
    if (ZVCore::PopUpBase::IsTherePopupActive() && !allowOverOtherPopup) return false;
    const eng::Template* prefab = m_delegate ? m_delegate->GetSpecialOfferPrefab() : nullptr;
    if (!prefab || !*prefab) return false;
    // The offer is chosen before the popup opens, so a location with nothing to offer opens no
    // popup.
    const auto offer = FindValidSpecialOfferAtLocation(location);
    if (!offer) return false;
    auto* popup = ZVCore::PopUpBase::ShowPopup<UI::SpecialOfferPopup>(*prefab, [this] { PopupClosed(); });
    if (!popup) return false;
    std::shared_ptr<const eng::Image> texture;
    // An offer without an image may have no entry here; the popup then receives a null texture.
    if (const auto found = m_specialOfferTextures.find(offer->objectID);
        found != m_specialOfferTextures.end())
        texture = found->second;
    popup->Initialise(offer, texture, m_productManager);
    return true;
}

} // namespace ZVMarket::Market
