// Static hub of the market: the item catalogue arrived, the player's inventory arrived, a currency change
// was logged. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

namespace ZVMarket::Events {

class MarketEvents {
public:
    MarketEvents() = delete;

    static eng::Event<> InventoryItemsFetched;
    static eng::Event<> InventoryFetched;
    static eng::Event<> CurrencyUpdated;

    static void SendInventoryItemsFetchedEvent();
    static void SendInventoryFetchedEvent();
    static void SendEventCurrencyUpdate();
};

} // namespace ZVMarket::Events
