// Promoted-game campaigns: campaign lanes, the cross-promotion ads and their low-latency counters.
// Standard library only for now.
#pragma once

namespace ZVServer::Server {
class Server;
}

namespace ZVXPromo {

// Least form: filled in with cross-promotion campaigns.
// No campaign starts yet.
class XPromoManager {
public:
    explicit XPromoManager(ZVServer::Server::Server* server);

    // Start-up hands it the pause flag.
    void DoOnApplicationFocus(bool /*flag*/) {}

private:
    ZVServer::Server::Server* m_server;
};

} // namespace ZVXPromo
