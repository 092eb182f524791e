// Backend client event hub: a new player was created, an existing player was fetched or updated, an
// answer carried "extra_data". Static multicast events. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <memory>

namespace ZVServer::Requests {
class Player;
}

namespace ZVServer::Events {

class ServerEvents {
public:
    ServerEvents() = delete;

    // The player may be null (an answer without a player hit).
    using PlayerEvent = eng::Event<const std::shared_ptr<Requests::Player>&>::Handler;
    using ExtraDataEvent = eng::Event<const ZVCore::Hashtable&>::Handler;

    static eng::Event<const std::shared_ptr<Requests::Player>&> NewPlayer;
    static eng::Event<const std::shared_ptr<Requests::Player>&> GotPlayer;
    static eng::Event<const ZVCore::Hashtable&> ExtraData;

    // These are raised from inside answer delivery: a throwing subscriber is logged and the others still
    // hear the event.
    static void SendNewPlayerEvent(const std::shared_ptr<Requests::Player>& player);
    static void SendGotPlayerEvent(const std::shared_ptr<Requests::Player>& player);
    static void SendExtraDataEvent(const ZVCore::Hashtable& extraData);
};

} // namespace ZVServer::Events
