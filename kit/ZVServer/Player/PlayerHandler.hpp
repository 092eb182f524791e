// Keeps the backend player: creates it (with the client A/B groups) or fetches it at start-up, sends that
// request again when it failed and the backend is seen again, announces it through ServerEvents, holds the
// last record, uploads the push token and the hashed advertising id when the record differs, and keeps the
// segment ids the backend sends. Needs the player requests, the core facade (save data, analytics, consent)
// and the device settings.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/PlayerServer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCore {
class DeviceSettingsManager;
}
namespace ZVServer::Server {
class Server;
class ResponseObjectHandler;
} // namespace ZVServer::Server
namespace ZVServer::ClientAB {
class ClientABTestSystem;
}

namespace ZVServer::Player {

class PlayerHandler final : public Requests::PlayerServer::IDelegate {
public:
    PlayerHandler();
    ~PlayerHandler() override;
    PlayerHandler(const PlayerHandler&) = delete;
    PlayerHandler& operator=(const PlayerHandler&) = delete;

    // Subscribes to the device and the backend events, then creates the player when no backend id is
    // stored, else fetches it. Once.
    void Initialise(Server::Server* server, ZVCore::DeviceSettingsManager* deviceSettingsManager,
                    ClientAB::ClientABTestSystem* clientABTestSystem);

    // The record's country; none before a record (with a country) arrived.
    [[nodiscard]] std::optional<std::string> GetCountryCode() const;
    // The saved segment ids, else the last ones received, joined with ",".
    [[nodiscard]] std::string GetSegmentId() const;

    // PlayerServer::IDelegate: every answer replaces the record; a null player is ignored.
    void HandlePlayer(const std::shared_ptr<Requests::Player>& player,
                      const std::shared_ptr<Server::ResponseObjectHandler>& handler) override;
    void PlayerCreated(const std::shared_ptr<Requests::Player>& player) override;
    // A failed start-up request is sent again once the backend is seen again (Server::OnNetworkReturned).
    void Error() override;

    // Holds the record (null is ignored) and asks once per run for the advertising id.
    void SetPlayer(std::shared_ptr<Requests::Player> player);

    // Device and bridge answers.
    void GotNotificationToken(std::string_view token);
    void HandleIDFAReceived(bool trackingEnabled);
    void GotAdvertisingIdentifier(std::string_view advertisingId, bool trackingEnabled);
    // An answer's "extra_data": its "segment_ids", when present, are kept and saved.
    void UpdatePlayerSegments(const ZVCore::Hashtable& extraData);

private:
    // The create or fetch request start-up depends on.
    enum class StartupRequest { None, Pending, Failed, Done };

    void SendStartupRequest();
    void HandleNetworkReturned();
    void RequestAdvertisingId();
    void Unsubscribe();
    [[nodiscard]] std::string PlayerId() const;

    std::unique_ptr<Requests::PlayerServer> m_playerServer;
    std::shared_ptr<Requests::Player> m_player;
    bool m_requestedAdvertisingIDThisBoot = false;
    Server::Server* m_server = nullptr;
    eng::Handle<ZVCore::DeviceSettingsManager> m_deviceSettingsManager;
    std::optional<std::vector<std::string>> m_segmentIDs;
    std::string m_segmentId;
    StartupRequest m_startupRequest = StartupRequest::None;
    // The groups drawn for the create request; a second send carries the same ones.
    std::optional<ZVCore::Hashtable> m_createGroups;

    eng::EventToken m_pushTokenSubscription;
    eng::EventToken m_idfaSubscription;
    eng::EventToken m_extraDataSubscription;
    eng::EventToken m_networkSubscription;
    // Device answers can arrive after this handler is gone.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace ZVServer::Player
