// Scene component that configures the backend client: the force-upgrade popup template, the game-id
// overwrite on a new version and the client A/B tests. The game derives its own to register its record
// tags. Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVServer/ClientAB/ClientABTest.hpp"
#include "kit/ZVServer/Server/Server.hpp"

#include <memory>

namespace ZVServer {

class ServerInterface : public eng::Component, public Server::Server::IDelegate {
public:
    // Editor-set.
    eng::Template m_prefabForceUpgradePopUp;
    // Kept for the editor; nothing instantiates it.
    eng::Template m_prefabForceABSystem;
    // Null: no client A/B tests.
    std::shared_ptr<const ClientAB::ClientABTestScriptable> m_clientAB;
    bool m_overwriteGameIdOnUpdate = false;

    [[nodiscard]] bool OverwriteGameIdOnUpdate() override { return m_overwriteGameIdOnUpdate; }
    // The kit's own tags are registered by the server itself.
    void RegisterServerObjects() override {}
    [[nodiscard]] eng::Template GetForceUpgradePopUp() override { return m_prefabForceUpgradePopUp; }
    [[nodiscard]] eng::Template GetForceABSystemPrefab() override { return m_prefabForceABSystem; }
    [[nodiscard]] std::shared_ptr<const ClientAB::ClientABTestScriptable> GetClientAB() const {
        return m_clientAB;
    }
};

} // namespace ZVServer
