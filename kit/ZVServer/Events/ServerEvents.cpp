/*
 * Defines the backend client's three static events and the functions that raise them. Each Send
 * function hands its argument straight to the matching event, without checking or copying it here.
 */
#include "kit/ZVServer/Events/ServerEvents.hpp"

namespace ZVServer::Events {

// Static members need exactly one definition in the program, so these belong in this file and not
// in the header.
eng::Event<const std::shared_ptr<Requests::Player>&> ServerEvents::NewPlayer{eng::STATIC_HUB,
                                                                             "ServerEvents.NewPlayer"};
eng::Event<const std::shared_ptr<Requests::Player>&> ServerEvents::GotPlayer{eng::STATIC_HUB,
                                                                             "ServerEvents.GotPlayer"};
eng::Event<const ZVCore::Hashtable&> ServerEvents::ExtraData{eng::STATIC_HUB, "ServerEvents.ExtraData"};

// A null player is passed on as it is, so subscribers have to check for it.
void ServerEvents::SendNewPlayerEvent(const std::shared_ptr<Requests::Player>& player) {
    NewPlayer.Raise(player);
}

void ServerEvents::SendGotPlayerEvent(const std::shared_ptr<Requests::Player>& player) {
    GotPlayer.Raise(player);
}

void ServerEvents::SendExtraDataEvent(const ZVCore::Hashtable& extraData) {
    ExtraData.Raise(extraData);
}

} // namespace ZVServer::Events
