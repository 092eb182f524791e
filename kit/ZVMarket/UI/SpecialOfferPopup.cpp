/*
 * Fills a popup from a special offer, records in save data that the offer was shown, and starts
 * the purchase when the player accepts. Initialise has to run first: it stores the offer and the
 * product manager that OnCTAPressed later uses, and without either of them a press buys nothing.
 * Product codes in the offer are turned into products through the manager, once for the prices
 * shown and again at the press. The purchase answers through a callback that leads to
 * ProductPurchased, which decides whether the popup closes.
 */
#include "kit/ZVMarket/UI/SpecialOfferPopup.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Network/NetworkSettings.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/UI/detail/PopUpServices.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"

namespace ZVMarket::UI {
namespace {

using Keys = ZVCore::BucketSpecialOffer;

// No catalogue field holds a price text: the price is its cost values and currency codes.
std::string PriceText(const ZVServer::Requests::Product& product) {
    // Costs are joined with " + ": 100 of "GEM" and 5 of "KEY" become "100 GEM + 5 KEY". A product
    // without costs gives an empty text.
    std::string text;
    if (!product.costs) return text;
    for (const auto& cost : *product.costs) {
        // A cost without a currency code is skipped before the separator is added, so it leaves no
        // stray " + " behind.
        if (!cost || !cost->relatedCode || cost->relatedCode->empty()) continue;
        if (!text.empty()) text += " + ";
        text += std::to_string(cost->value) + " " + *cost->relatedCode;
    }
    return text;
}

// A label that is not set in the editor, or no longer exists, is passed over, so a layout may
// leave out any of the texts.
void SetText(const eng::Handle<eng::UIText>& field, const std::string& text) {
    if (eng::UIText* label = field.Get()) label->SetText(text);
}

// Switches the object that owns the label, not just its text.
void SetShown(const eng::Handle<eng::UIText>& field, bool shown) {
    if (eng::UIText* label = field.Get()) label->Owner().SetActive(shown);
}

} // namespace

void SpecialOfferPopup::Initialise(std::shared_ptr<Offer> offer, std::shared_ptr<const eng::Image> texture,
                                   Market::ProductManager* productManager) {
    m_specialOffer = std::move(offer);
    m_productManager = productManager;
    // Without an offer nothing is counted and the texts stay as they are. The empty member also
    // makes OnCTAPressed stop before buying.
    if (!m_specialOffer) return;
    const std::string& id = m_specialOffer->objectID;
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) {
        // Read once, so the general time and this offer's own time below are the same value.
        const std::int64_t now = eng::Time::EpochMs();
        ZVCore::UseStatsManager* stats = core->GetUseStats();
        // Saved without an offer id, so it is shared by all offers; the values below are saved
        // under the offer's id and kept apart for each one.
        core->SetLong(Keys::LAST_OFFER_TIME, now);
        // A first showing reads the default 0 and saves 1.
        core->SetInt(Keys::REPEAT_SHOWN_COUNT, core->GetInt(Keys::REPEAT_SHOWN_COUNT, 0, id) + 1, id);
        core->SetLong(Keys::REPEAT_COOLDOWN_LAST_SHOWN_TIME, now, id);
        // Boots and sessions are stored as they stand at this showing, so that a later reader can
        // tell how many have passed since. Without use statistics both are saved as 0.
        core->SetInt(Keys::REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, stats ? stats->GetNumberOfBoots() : 0, id);
        core->SetInt(Keys::REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, stats ? stats->GetNumberOfSessions() : 0,
                     id);
    }
    CreateSchema();
    SetText(m_titleText, m_specialOffer->title.value_or(""));
    SetText(m_subtitleText, m_specialOffer->subtitle.value_or(""));
    SetText(m_bodyText, m_specialOffer->body.value_or(""));
    const std::string oldCode = m_specialOffer->oldProductCode.value_or("");
    // No old product means there is no earlier price to compare with, so both labels of that
    // comparison are hidden.
    if (oldCode.empty()) {
        SetShown(m_offerText, false);
        SetShown(m_offerDescriptorText, false);
    } else if (const auto old = productManager ? productManager->GetProductWithCode(oldCode) : nullptr) {
        SetText(m_offerText, PriceText(*old));
        SetText(m_offerDescriptorText, m_specialOffer->previousPricingDescriptor.value_or(""));
    }
    if (const auto product =
            productManager ? productManager->GetProductWithCode(m_specialOffer->productCode.value_or(""))
                           : nullptr)
        SetText(m_cbaButtonText,
                m_specialOffer->currentPricingDescriptor.value_or("") + " " + PriceText(*product));
    // Without a texture the image keeps the sprite it already has.
    if (eng::UIImage* image = m_mainImage.Get(); image && texture)
        image->SetSprite(eng::Sprite::FromImage(*texture, id));
}

void SpecialOfferPopup::OnCTAPressed() {
    ZVCore::detail::PlayButtonNegative();
    if (const auto schema = GetSchema()) schema->SetCloseType("Purchase");
    // In airplane mode the purchase is not started; the info popup is shown and this one stays
    // open for another try.
    if (ZVCore::NetworkSettings().IsAirplaneMode()) {
        if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) core->ShowPopUpInfo(nullptr, {});
        return;
    }
    if (!m_productManager || !m_specialOffer) return;
    // The callback holds a handle instead of the bare this pointer, because it can run after the
    // popup is destroyed; Get then gives null and the answer is dropped.
    const eng::Handle<SpecialOfferPopup> self(this);
    m_productManager->BuyProduct(
        m_productManager->GetProductWithCode(m_specialOffer->productCode.value_or("")),
        [self](const std::shared_ptr<Product>& product, Market::ProductManager::PurchaseResult result) {
            // The popup may be gone by the time a purchase answers.
            if (SpecialOfferPopup* popup = self.Get()) popup->ProductPurchased(product, result);
        });
}

// The result alone decides; the product is part of the signature but is not read.
void SpecialOfferPopup::ProductPurchased(const std::shared_ptr<Product>& /*product*/,
                                         Market::ProductManager::PurchaseResult result) {
    if (result == Market::ProductManager::PurchaseResult::SUCCESS) Close(false);
}

} // namespace ZVMarket::UI
