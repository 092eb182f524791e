// The game's backend configuration: the kit's, plus the level data tags. Needs the kit's server interface.
#pragma once

#include "game/Server/LevelData.hpp"
#include "kit/ZVServer/ServerInterface.hpp"

class GameServerInterface final : public ZVServer::ServerInterface {
public:
    void RegisterServerObjects() override { GameRequests::RegisterLevelDataTypes(); }
};
