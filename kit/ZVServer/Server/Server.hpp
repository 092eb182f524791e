// The backend client: the request queue with its 0.5 s sender, answer decoding and error tables, the
// player's credentials, the environment and its base URL, the backend-clock offset, pause and freeze, and
// the offline cache. A plain object run on the main thread; its timed routines live on the kit's
// CoroutineHelper. Needs eng_core, eng_routines, eng_storage, eng_scenes, zv_core and the backend's HTTP,
// JSON and cache modules.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Server/AuthDetails.hpp"
#include "kit/ZVServer/Server/QueueItem.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVServer::Server {

class Request;
class RequestData;
class ResponseObjectHandler;

class Server final : public ServerCache::IOwner {
public:
    // What the configuring component supplies.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual bool OverwriteGameIdOnUpdate() { return false; }
        // Registers the game's type tags before the kit's.
        virtual void RegisterServerObjects() {}
        // Unset: no popup.
        [[nodiscard]] virtual eng::Template GetForceUpgradePopUp() { return {}; }
        [[nodiscard]] virtual eng::Template GetForceABSystemPrefab() { return {}; }
    };

    using ServerEnviromentID = ::ZVServer::Server::ServerEnviromentID;
    using ErrorCallback = ZVCore::Umbrella::ServerAccess::ErrorCallback;
    using FinishedCallback = ZVCore::Umbrella::ServerAccess::FinishedCallback;
    using CacheCallback = ZVCore::Umbrella::ServerAccess::CacheCallback;
    using RequestQueue = detail::OrderedStore<std::shared_ptr<QueueItem>>;

    static constexpr std::int32_t NO_CODE_RETURNED = -1;
    static constexpr std::int32_t NOTHING = 0;
    static constexpr std::int32_t REQUEST_SUCCESS = 200;
    static constexpr std::int32_t CREATE_SUCCESS = 201;
    static constexpr std::int32_t PROCESSING = 202;
    static constexpr std::int32_t UPDATE_SUCCESS = 203;
    static constexpr std::int32_t AUTH_SUCCESS = 205;
    static constexpr std::int32_t UNAUTHORIZED = 401;
    static constexpr std::int32_t FORBIDDEN = 403;
    static constexpr std::int32_t NOT_FOUND = 404;
    static constexpr std::int32_t CONFLICT = 409;
    static constexpr std::int32_t LIVE_REDIRECT_ERROR = 421;
    static constexpr std::int32_t LOCKED = 423;
    static constexpr std::int32_t FAILED_DEPENDENCY = 424;
    static constexpr std::int32_t VERSION_ERROR = 426;
    static constexpr std::int32_t SOFT_SERVER_MAINTENANCE = 428;
    static constexpr std::int32_t MAINTENANCE_ERROR = 503;
    static constexpr std::int32_t MAX_RETRIES = 2;
    static constexpr std::int32_t REQUEST_TIMEOUT = -100;
    static constexpr std::int32_t NETWORK_LOSS = -101;
    static constexpr float QUEUE_REFRESH_TIME = 0.5f;
    static constexpr std::string_view INSTALLED_ON_VERSION_KEY = "installed_on_version_key";
    // Real seconds the queue stays paused after a 202 (or a 421 with a player).
    static constexpr double PROCESSING_PAUSE_SECONDS = 30.0;
    // Unforced retries, and sends that got no answer at all, wait RETRY_BACKOFF_SECONDS, doubling per
    // retry up to RETRY_BACKOFF_MAX_SECONDS.
    static constexpr double RETRY_BACKOFF_SECONDS = 1.0;
    static constexpr double RETRY_BACKOFF_MAX_SECONDS = 30.0;

    // Raised when the backend is seen again after a loss: a backend answer succeeded, the app resumed, or
    // the device's connection came back. Requests waiting out a back-off have been made due by then.
    static inline eng::Event<> OnNetworkReturned{eng::STATIC_HUB, "Server.OnNetworkReturned"};

    Server();
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Start-up; once. A null delegate registers no game tags and shows no popup.
    void Initialise(IDelegate* del);
    [[nodiscard]] bool IsForceABTestMode() const noexcept { return false; }
    void TryInitialiseForceABSystem() {}

    // Answers from the cache or queues the request; returns its queue key ("" when its arguments cannot
    // be written, after the caller's error callback heard of it). Callbacks may be empty; whatever they
    // throw is logged and goes no further.
    std::string QueueRequest(std::shared_ptr<Request> request, std::string_view groupId, ErrorCallback error,
                             FinishedCallback finished, CacheCallback cache, std::int64_t cacheTimeoutMs,
                             float responseTimeoutSeconds) override;

    // Pausing writes the cache file on this thread, then checks the queue once; resuming counts as the
    // network returning.
    void DoOnApplicationPause(bool paused);
    // Requests waiting out a transport back-off are sent at the next queue check; then OnNetworkReturned.
    void NetworkReturned();
    void DoOnApplicationQuit() {}
    void FlushQueue() { CheckQueue(); }
    void PauseQueue() noexcept { m_queuePaused = true; }
    void UnPauseQueue() noexcept { m_queuePaused = false; }
    void WriteOutCache(bool threaded);
    void ClearCache();
    void NukeLocalCache();

    // The cached record with that id, parsed; null when there is none (or it is not a T).
    [[nodiscard]] std::shared_ptr<Requests::ServerObjectDocument> GetObjectFromCache(std::string_view key);
    template <class T> [[nodiscard]] std::shared_ptr<T> GetObjectFromCache(std::string_view key) {
        return std::dynamic_pointer_cast<T>(GetObjectFromCache(key));
    }
    // A new client-made record placed in the cache; null before Initialise.
    template <class T>
    requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
        std::shared_ptr<T> CreateServerObject() {
        return m_serverCache ? m_serverCache->CreateServerObject<T>() : nullptr;
    }
    void RemoveServerObject(const Requests::ServerObjectDocument& document);
    void SetCacheItemImportant(std::string_view key, bool important);
    template <class T>
    requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
    static void RegisterProjectServerObject(std::string_view tag) {
        ServerObjectFactory::RegisterType<T>(tag);
    }

    [[nodiscard]] std::int64_t GetServerAdjustedEpochTimeMills() const override;
    [[nodiscard]] std::int64_t GetUTCOffset() const noexcept override { return m_lastServerTimeOffset; }
    [[nodiscard]] AuthDetails& GetAuthPlayer() noexcept { return m_authDetails; }
    [[nodiscard]] const AuthDetails& GetAuthPlayer() const noexcept { return m_authDetails; }
    [[nodiscard]] bool GetRequestsFrozen() const noexcept override { return m_authDetails.freezeRequests; }
    [[nodiscard]] bool IsCurrentEnvironmentLive() const noexcept {
        return m_currentEnviroment == ServerEnviromentID::LIVE;
    }
    [[nodiscard]] ServerEnviromentID GetCurrentEnvironment() const noexcept { return m_currentEnviroment; }
    [[nodiscard]] const std::string& GetBaseURI() const noexcept { return m_baseURI; }
    [[nodiscard]] bool IsNewVersion() const noexcept { return m_isNewVersion; }
    [[nodiscard]] bool IsNewInstallation() const noexcept { return m_isNewInstallation; }
    [[nodiscard]] bool IsQueuePaused() const noexcept { return m_queuePaused; }
    [[nodiscard]] bool HasInternet() const noexcept { return m_hasInternet; }
    [[nodiscard]] const RequestQueue& GetRequestQueue() const noexcept { return m_requestQueue; }
    [[nodiscard]] const std::shared_ptr<ServerCache>& GetServerCache() const noexcept {
        return m_serverCache;
    }

    // The create-player answer's first hit id and creation key become the player's credentials; saved.
    void SaveNewPlayerCreatedAuthDetails(const std::shared_ptr<ResponseObjectHandler>& answer);
    // A backend request (signed, decoded), not a raw-URL one.
    [[nodiscard]] static bool IsPeltoRequest(const Request& request) noexcept;

    // The auth URL: base, endpoint, then "/" and the object and "/" and the action when set (those two
    // escaped as path segments).
    [[nodiscard]] static std::string BuildAuthURL(std::string_view baseURI, const Request& request);
    // Base64 HMAC-SHA256 keyed by the URL over the raw body or the arguments' JSON text; none when the
    // arguments cannot be written.
    [[nodiscard]] static std::optional<std::string> MakeQueueKey(std::string_view url,
                                                                 const RequestData& data);
    [[nodiscard]] static bool IsSuccessCode(std::int32_t code) noexcept;
    // Method and endpoint as the log shows them: object segments masked, a raw URL by its host only.
    [[nodiscard]] static std::string LoggedRequest(const QueueItem& item);

    // For the offline cache.
    void VisitRequestQueue(const std::function<void(const QueueItem&)>& visit) const override;
    [[nodiscard]] std::string GetPlayerID() const override { return m_authDetails.authPlayerId; }
    [[nodiscard]] std::string GetVendorID() const override;

private:
    using Self = std::weak_ptr<Server*>;

    void StartCache();
    void RegisterKitServerObjects();
    void SetEnvironment(ServerEnviromentID environment);

    void CheckQueue();
    void SendQueueItem(const std::shared_ptr<QueueItem>& item);
    // Special statuses of a backend answer; true when one of them took the answer.
    bool HandleSpecialStatus(const std::shared_ptr<QueueItem>& item, std::int32_t status, bool emptyBody);
    void HandleRawAnswer(const std::shared_ptr<QueueItem>& item, std::int32_t status);
    void HandleDecodedAnswer(const std::shared_ptr<QueueItem>& item, const ZVCore::Value& inner,
                             std::int32_t status, const std::string& message);
    // Unforced retries back off and count against MAX_RETRIES.
    void RetryQueueItem(const std::shared_ptr<QueueItem>& item, bool force);
    // No answer came: the item backs off and is sent again, however often, until an answer arrives.
    void RetryAfterTransportFailure(const std::shared_ptr<QueueItem>& item);
    [[nodiscard]] static double BackOffSeconds(std::int32_t retries);
    void QueueItemError(const std::shared_ptr<QueueItem>& item, const ZVCore::Hashtable& error);
    void DeliverFinished(const std::shared_ptr<QueueItem>& item,
                         const std::shared_ptr<ResponseObjectHandler>& answer);
    static void DeliverError(const std::vector<QueueCallbacks>& callbacks, const ZVCore::Hashtable& error);
    void PauseForProcessing();
    void ShowForceUpgradePopup();
    // {"code", "status"}; no "status" member when none is given.
    [[nodiscard]] static ZVCore::Hashtable MakeError(std::int32_t code, std::optional<ZVCore::Value> status);
    void StopRoutine(eng::RoutineHandle& routine);

    static eng::Routine QueueCheckRoutine(Self self);
    static eng::Routine UnPauseRoutine(Self self, double seconds);
    static eng::Routine TimeoutRoutine(Self self, std::shared_ptr<QueueItem> item,
                                       std::shared_ptr<HTTP::Request> web, float seconds);
    static eng::Routine AnswerRoutine(Self self, std::shared_ptr<QueueItem> item,
                                      std::shared_ptr<HTTP::Request> web);

    std::vector<std::string> m_objectTypesToKeepInCache;
    RequestQueue m_requestQueue;
    bool m_queueActive = false;
    std::string m_baseURI;
    std::shared_ptr<ServerCache> m_serverCache;
    bool m_hasInternet = true;
    bool m_queuePaused = false;
    std::int64_t m_lastServerTimeOffset = 0;
    bool m_isNewVersion = false;
    bool m_isNewInstallation = false;
    ServerEnviromentID m_currentEnviroment = ServerEnviromentID::LIVE;
    AuthDetails m_authDetails;
    IDelegate* m_delegate = nullptr;

    bool m_initialised = false;
    bool m_forceUpgradeShown = false;
    // A send got no answer since the backend was last seen.
    bool m_transportLost = false;
    // Routines and web callbacks hold a weak copy; it reads empty once the server is gone.
    std::shared_ptr<Server*> m_self;
    eng::RoutineHandle m_queueRoutine;
    eng::EventToken m_connectionSubscription;
    std::vector<eng::RoutineHandle> m_pauseRoutines;
};

} // namespace ZVServer::Server
