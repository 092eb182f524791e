// Promoted-game campaigns: campaign lanes, the cross-promotion ads and their low-latency counters.
// Needs the ads area's cross-promotion source interface.
#pragma once

#include "kit/ZVAds/XPromoAdSource.hpp"

namespace ZVServer::Server {
class Server;
}

namespace ZVXPromo {

// Least form: filled in with cross-promotion campaigns.
// No campaign starts yet, so the ad systems find cross-promotion off.
class XPromoManager : public ZVAds::XPromoAdSource {
public:
    explicit XPromoManager(ZVServer::Server::Server* server);

    // Start-up hands it the pause flag.
    void DoOnApplicationFocus(bool /*flag*/) {}

private:
    ZVServer::Server::Server* m_server;
};

} // namespace ZVXPromo
