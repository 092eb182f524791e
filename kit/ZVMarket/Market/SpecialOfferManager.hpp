// The special offers of the catalogue: their images, the choice of the first offer that qualifies at a
// location (ownership, location, image, repeat and cool-down rules, triggers) and its popup. Needs the
// web images, the core popups and save data, and the product manager.
#pragma once

#include "engine/render/Image.hpp"
#include "kit/ZVServer/Requests/ProductObjects.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZVMarket::Market {

class MarketDelegate;
class ProductManager;
class InventoryItemManager;

class SpecialOfferManager {
public:
    using Offer = ZVServer::Requests::ProductSpecialOffer;

    static constexpr std::string_view TRIGGER_TYPE_BOOT_COUNT = "boot_count";
    static constexpr std::string_view TRIGGER_TYPE_SESSION_COUNT = "session_count";
    static constexpr std::string_view TRIGGER_TYPE_TIME_SINCE_INSTALL = "time_since_install";
    static constexpr std::string_view TRIGGER_TYPE_TIME_SINCE_LAST_OFFER = "time_since_last_offer";
    static constexpr std::string_view TRIGGER_TYPE_TIME_SINCE_SESSION_START = "time_since_session_start";
    static constexpr std::string_view TRIGGER_INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr std::string_view IMAGE_CANCEL_KEY = "SpecialOfferManager";

    SpecialOfferManager() = default;
    SpecialOfferManager(const SpecialOfferManager&) = delete;
    SpecialOfferManager& operator=(const SpecialOfferManager&) = delete;

    void Initialise(ProductManager* productManager, InventoryItemManager* inventoryItemManager,
                    MarketDelegate* del);
    // Offers repeated under one object id are kept once (logged); null entries are dropped.
    void SetSpecialOffers(const std::vector<std::shared_ptr<Offer>>& offers);
    void LoadImages();
    void LoadImage(const std::shared_ptr<Offer>& offer);
    void AddImageForID(const std::string& id, std::shared_ptr<const eng::Image> texture);
    [[nodiscard]] std::shared_ptr<Offer> FindValidSpecialOfferAtLocation(std::string_view location) const;
    bool TryShowSpecialOfferAtLocation(std::string_view location, bool allowOverOtherPopup);
    void PopupClosed() {}

    [[nodiscard]] const std::vector<std::shared_ptr<Offer>>& Offers() const noexcept {
        return m_specialOffers;
    }

private:
    [[nodiscard]] bool PassesOwnership(const Offer& offer) const;
    [[nodiscard]] bool PassesRepeatAndCooldown(const Offer& offer) const;
    [[nodiscard]] static bool PassesTriggers(const Offer& offer);

    std::vector<std::shared_ptr<Offer>> m_specialOffers;
    std::map<std::string, std::shared_ptr<const eng::Image>, std::less<>> m_specialOfferTextures;
    ProductManager* m_productManager = nullptr;
    InventoryItemManager* m_inventoryItemManager = nullptr;
    MarketDelegate* m_delegate = nullptr;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace ZVMarket::Market
