// Scene component that configures the backend client and the client A/B groups. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVServer/Server/Server.hpp"

namespace ZVServer {

// Least form: filled in with the backend client.
class ServerInterface : public eng::Component, public Server::Server::IDelegate {};

} // namespace ZVServer
