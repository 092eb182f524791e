#include "kit/ZVXPromo/XPromoManager.hpp"

namespace ZVXPromo {

XPromoManager::XPromoManager(ZVServer::Server::Server* server) : m_server(server) {}

} // namespace ZVXPromo
