// The special-offer popup: the offer's texts, prices and image, and a call-to-action that buys the
// offer's product. Needs the core popups and eng_ui.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/render/Image.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVMarket/Market/ProductManager.hpp"

#include <memory>

namespace ZVMarket::UI {

class SpecialOfferPopup : public ZVCore::PopUpBase {
public:
    using Offer = ZVServer::Requests::ProductSpecialOffer;
    using Product = ZVServer::Requests::Product;

    // Editor-set.
    eng::Handle<eng::UIText> m_titleText;
    eng::Handle<eng::UIText> m_subtitleText;
    eng::Handle<eng::UIText> m_bodyText;
    eng::Handle<eng::UIText> m_offerText;
    eng::Handle<eng::UIText> m_offerDescriptorText;
    eng::Handle<eng::UIText> m_cbaButtonText;
    eng::Handle<eng::UIImage> m_mainImage;

    // Counts the showing and fills the popup.
    void Initialise(std::shared_ptr<Offer> offer, std::shared_ptr<const eng::Image> texture,
                    Market::ProductManager* productManager);
    // Bound to the call-to-action button.
    void OnCTAPressed();
    // A success closes the popup; anything else leaves it open.
    void ProductPurchased(const std::shared_ptr<Product>& product,
                          Market::ProductManager::PurchaseResult result);

    [[nodiscard]] const std::shared_ptr<Offer>& GetSpecialOffer() const noexcept { return m_specialOffer; }

private:
    std::shared_ptr<Offer> m_specialOffer;
    Market::ProductManager* m_productManager = nullptr;
};

} // namespace ZVMarket::UI
