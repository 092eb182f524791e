/*
 * Defines the market's static events and the methods that raise them. The events carry no data, so
 * a listener learns only that something happened and must read the new state elsewhere.
 */
#include "kit/ZVMarket/Events/MarketEvents.hpp"

namespace ZVMarket::Events {

eng::Event<> MarketEvents::InventoryItemsFetched{eng::STATIC_HUB, "MarketEvents.InventoryItemsFetched"};
eng::Event<> MarketEvents::InventoryFetched{eng::STATIC_HUB, "MarketEvents.InventoryFetched"};
eng::Event<> MarketEvents::CurrencyUpdated{eng::STATIC_HUB, "MarketEvents.CurrencyUpdated"};

void MarketEvents::SendInventoryItemsFetchedEvent() {
    InventoryItemsFetched.Raise();
}
void MarketEvents::SendInventoryFetchedEvent() {
    InventoryFetched.Raise();
}
void MarketEvents::SendEventCurrencyUpdate() {
    CurrencyUpdated.Raise();
}

} // namespace ZVMarket::Events
