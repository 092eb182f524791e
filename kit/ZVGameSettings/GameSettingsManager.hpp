// Owner of the current remote settings document: starts from the app's default document, asks the
// backend for a new one on the first read and on reads after the document went stale, and announces each
// document it takes. Main thread only. Needs the settings request adapter (zv_server) and the facade.
#pragma once

#include "kit/ZVServer/Requests/GameSettingsServer.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace ZVGameSettings::GameSettings {
class GameSettings;
}
namespace ZVServer::Requests {
class Player;
}
namespace ZVAnalytics::Analytics {
class ClosedSchema;
}

namespace ZVGameSettings {

class GameSettingsManager : public ZVServer::Requests::GameSettingsServer::IDelegate {
public:
    // Supplies the app's default document (or null).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::shared_ptr<GameSettings::GameSettings> GetGameSettings() = 0;
    };

    // ms a document stays fresh.
    static constexpr std::int64_t GAME_SETTINGS_REQUEST_DELAY = 600000;
    // ms a cached answer is taken as fresh once settings exist.
    static constexpr std::int32_t GAME_SETTINGS_REQUEST_CACHE_TIME = 540000;

    // Device epoch ms at which the settings wait started; negative while it has not.
    using LoadingStartTimeSource = std::function<std::int64_t()>;

    GameSettingsManager();
    ~GameSettingsManager() override;
    GameSettingsManager(const GameSettingsManager&) = delete;
    GameSettingsManager& operator=(const GameSettingsManager&) = delete;

    // Takes the delegate's document (or a new one with the constructor defaults), hears new players and
    // registers the document's type tag. Nothing is requested until the first read.
    void Initialise(IDelegate* del);

    // The current document, never null after Initialise. Starts a request first when the document is
    // stale and none is out; never waits for the answer.
    [[nodiscard]] std::shared_ptr<GameSettings::GameSettings> GetGameSettings();
    [[nodiscard]] bool HasSettings() const noexcept { return m_hasSettings; }
    // The next read requests again, with no cached answer taken as fresh.
    void InvalidateSettings() noexcept;
    void DoOnApplicationPause(bool isPaused);

    // Where the settings-received analytics event reads the settings wait's start; without one the
    // event reports 0 ms.
    void SetLoadingStartTimeSource(LoadingStartTimeSource source) { m_loadingStartTime = std::move(source); }

    // The request adapter's callbacks.
    void
    GetGameSettingsSuccess(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& handler) override;
    void
    GetGameSettingsCache(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& handler) override;
    void GetGameSettingsFail() override;

protected:
    // What leaves the manager, through the facade; virtual so a test can stand in for the backend and
    // analytics. False when the request could not be queued (no backend client).
    [[nodiscard]] virtual bool SendGameSettingsRequest(std::int32_t cacheTimeout);
    virtual void WriteOutCache();
    virtual void AddInstantEvent(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema);

private:
    [[nodiscard]] bool IsStale(std::int64_t now) const noexcept;
    void RequestGameSettings();
    void HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& player);
    void SendGameSettingsReceivedAnalyticEvent();

    std::shared_ptr<GameSettings::GameSettings> m_gameSettings;
    // Epoch ms of the last success; 0 = none yet.
    std::int64_t m_lastGameSettingsRequestTime = 0;
    bool m_requestSent = false;
    bool m_hasSettings = false;
    std::unique_ptr<ZVServer::Requests::GameSettingsServer> m_server;
    std::int64_t m_totalTimeInPause = 0;
    // Epoch ms of the latest pause; 0 = none yet.
    std::int64_t m_lastPauseTime = 0;
    bool m_paused = false;
    bool m_subscribed = false;
    LoadingStartTimeSource m_loadingStartTime;
};

} // namespace ZVGameSettings
