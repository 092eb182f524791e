/*
 * Starts and stops the backend client, decides at start-up whether the offline cache is kept or
 * cleaned, and passes cache and credential calls on to the objects the client owns. Initialise
 * runs in a needed order: the stored environment gives the base URL, the credentials load, type
 * tags are registered, the queue routine starts, and the cache comes after these because
 * StartCache compares the version held in the credentials with the running one. Routines and
 * callbacks that can outlive the object reach it through a weak copy of m_self. The clock offset
 * read here is set by answer handling.
 */
#include "kit/ZVServer/Server/Server.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Utils/Application.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Requests/EconomyObjects.hpp"
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "kit/ZVServer/Requests/PlayersRequest.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <utility>

namespace ZVServer::Server {

namespace {

constexpr std::string_view LOG_CATEGORY = "Server";
constexpr std::string_view DIFF_VERSIONS_RESOURCE = "Configs/Diffs/DiffVersions";

// Returns a view into the caller's text, so the result must not outlive it. Stripping '\r' lets a
// file with CRLF line ends yield plain version strings; '\n' is left out because the caller splits
// on it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The baked diff versions newer than `stored`, in file order.
std::vector<std::string> DiffVersionsAfter(std::string_view stored) {
    std::vector<std::string> versions;
    const std::optional<std::string> text = eng::Resources::LoadText(DIFF_VERSIONS_RESOURCE);
    if (!text) return versions;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        // The last line may have no '\n'. Then end is npos, the substr above takes all that
        // remains, and rest must be emptied by hand: npos + 1 wraps to 0 and would read the same
        // line for ever. For "1.0\r\n1.1" the passes give "1.0", then "1.1", then stop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Copied into a string because line points into text, which dies with this function. Blank
        // lines are skipped.
        if (!line.empty() && ZVCore::Application::PrecedesVersion(stored, line)) versions.emplace_back(line);
    }
    return versions;
}

} // namespace

// The cache receives this while later members such as m_authDetails are not yet constructed, so
// ServerCache::Create may keep the pointer but must not call back through it.
Server::Server() : m_serverCache(ServerCache::Create(this)), m_self(std::make_shared<Server*>(this)) {}

Server::~Server() {
    // The server's own strong copy goes before anything else is torn down, since routines and
    // callbacks reach the server by locking a weak one.
    m_self.reset();
    ZVCore::NetworkSettingsManager::OnConnectionRestored.Unsubscribe(m_connectionSubscription);
    StopRoutine(m_queueRoutine);
    for (eng::RoutineHandle& routine : m_pauseRoutines)
        StopRoutine(routine);
    // Timeout routines are held by the queue items, not by the server, so each one has to be
    // stopped here.
    for (const auto& [key, item] : m_requestQueue.Snapshot())
        if (item) StopRoutine(item->timeoutCoroutine);
}

// Clears the caller's handle even when no helper exists, so a second call on the same handle does
// nothing.
void Server::StopRoutine(eng::RoutineHandle& routine) {
    if (!routine.IsRunning()) return;
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::ExistingInstance()) helper->Stop(routine);
    routine = {};
}

void Server::Initialise(IDelegate* del) {
    if (m_initialised) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "Initialise called twice; ignored");
        return;
    }
    m_initialised = true;
    m_delegate = del;
    m_objectTypesToKeepInCache.clear();

    SetEnvironment(ServerEnvironment::LoadStored());

    m_authDetails.Load();
    // An install id already stored is kept; a new one is made only when loading found none.
    if (m_authDetails.authInstallId.empty()) m_authDetails.CreateInstallId();

    if (m_delegate) m_delegate->RegisterServerObjects();
    RegisterKitServerObjects();
    ResponseObjectHandler::SetExtraDataSink(
        [](const ZVCore::Hashtable& extraData) { Events::ServerEvents::SendExtraDataEvent(extraData); });

    m_queueActive = true;
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance()) {
        m_queueRoutine = helper->Run(QueueCheckRoutine(m_self));
    } else {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "no engine: the request queue does not run");
    }

    m_connectionSubscription =
        ZVCore::NetworkSettingsManager::OnConnectionRestored.Subscribe(this, &Server::NetworkReturned);

    // Must be filled before StartCache, which hands these type tags to the cache when a version
    // change cleans it.
    m_objectTypesToKeepInCache = {"base_inventory", "bank"};
    StartCache();

    // The callback is registered statically and can be called after this server is gone, hence the
    // weak copy; the answer is then ignored.
    Requests::PlayersRequest::SetNewUserCreatedServerCallback(
        [self = Self(m_self)](const std::shared_ptr<ResponseObjectHandler>& answer) {
            if (const auto alive = self.lock()) (**alive).SaveNewPlayerCreatedAuthDetails(answer);
        });
}

void Server::RegisterKitServerObjects() {
    // The kit's tags that live in this library; the areas above register their own record classes.
    ServerObjectFactory::RegisterType<Requests::Player>("player");
    ServerObjectFactory::RegisterType<Requests::GDPRConsentRecord>("gdpr_consent_record");
    Requests::RegisterEconomyObjects();
    Requests::RegisterXPromoObjects();
}

// Keeps the id and the base URL in step. The choice is not written to storage here; a caller that
// wants it to last must also call ServerEnvironment::Store.
void Server::SetEnvironment(ServerEnviromentID environment) {
    m_currentEnviroment = environment;
    m_baseURI = ServerEnvironment::GetBaseURL(environment);
}

// Three cases: the same version stored loads the cache as it is; no version stored counts as a new
// installation; a different one, say 1.2 stored and 1.3 running, counts as an update. The last two
// both clean the cache and set m_isNewVersion.
void Server::StartCache() {
    const std::string appVersion = ZVCore::Application::GetApplicationVersion();
    eng::KeyValueStore& store = eng::Preferences::Store();
    const std::string storedVersion = m_authDetails.authGameEditionVersion;
    if (!storedVersion.empty() && storedVersion == appVersion) {
        m_serverCache->LoadCache();
        return;
    }
    m_isNewInstallation = storedVersion.empty();
    if (m_isNewInstallation) {
        store.SetString(INSTALLED_ON_VERSION_KEY, appVersion);
    } else if (!store.Has(INSTALLED_ON_VERSION_KEY)) {
        store.SetString(INSTALLED_ON_VERSION_KEY, storedVersion);
    }
    std::vector<std::string> diffVersions;
    // Only a player whose requests are frozen gets diff versions; for others the list stays empty.
    if (!m_isNewInstallation && m_authDetails.freezeRequests) diffVersions = DiffVersionsAfter(storedVersion);
    m_isNewVersion = true;
    m_serverCache->CleanAndLoadCache(m_objectTypesToKeepInCache, diffVersions);
    if (m_delegate && m_delegate->OverwriteGameIdOnUpdate())
        m_authDetails.authGameEditionId = std::string(AuthDetails::GAME_ID);
    // Recorded after the cache was cleaned, so a start that breaks off before this still finds the
    // old version next time and cleans again.
    m_authDetails.authGameEditionVersion = appVersion;
    m_authDetails.Save();
}

void Server::DoOnApplicationPause(bool paused) {
    if (!paused) {
        NetworkReturned();
        return;
    }
    WriteOutCache(false);
    CheckQueue();
}

void Server::WriteOutCache(bool threaded) {
    if (m_serverCache) m_serverCache->WriteOutSerializeCache(threaded);
}

void Server::ClearCache() {
    if (m_serverCache) m_serverCache->Clear();
}

void Server::NukeLocalCache() {
    if (m_serverCache) m_serverCache->NukeLocalCache();
}

std::shared_ptr<Requests::ServerObjectDocument> Server::GetObjectFromCache(std::string_view key) {
    if (!m_serverCache) return nullptr;
    const std::shared_ptr<ServerCache::CacheItem> item = m_serverCache->GetObject(key);
    if (!item || !item->objectData) return nullptr;
    // Parsing is left until a record is asked for. The returned object is the cache's own, so
    // changes made by the caller show up there too.
    item->objectData->Populate();
    return item->objectData;
}

void Server::RemoveServerObject(const Requests::ServerObjectDocument& document) {
    if (m_serverCache) m_serverCache->RemoveObject(document.objectID);
}

void Server::SetCacheItemImportant(std::string_view key, bool important) {
    if (m_serverCache) m_serverCache->SetCacheItemImportant(key, important);
}

// The offset is backend time minus device time in milliseconds, and 0 until an answer has carried
// a time. A device clock of 1000000 with an offset of 2500 gives 1002500.
std::int64_t Server::GetServerAdjustedEpochTimeMills() const {
    return ZVCore::TimeUtils::GetEpochTimeMills() + m_lastServerTimeOffset;
}

void Server::SaveNewPlayerCreatedAuthDetails(const std::shared_ptr<ResponseObjectHandler>& answer) {
    const std::optional<std::string> playerId = answer ? answer->GetObjectId() : std::nullopt;
    if (!playerId || playerId->empty()) {
        // Keeps the credentials there are rather than store an empty player.
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "create-player answer without a player; nothing stored");
        return;
    }
    m_authDetails.authPlayerId = *playerId;
    // A missing key is stored as empty, so the new player is never paired with the previous
    // player's key.
    m_authDetails.authCreationKey = answer->GetCreationKey().value_or(std::string());
    m_authDetails.authResourceVariant =
        eng::Preferences::Store().GetString(AuthDetails::AUTH_RESOURCE_VARIANT, "");
    m_authDetails.Save();
}

// Picks the path in AnswerRoutine: backend requests go through the special statuses and JSON
// decoding, while those with their own URL are judged by HTTP status alone.
bool Server::IsPeltoRequest(const Request& request) noexcept {
    return request.urlOverride.empty();
}

void Server::VisitRequestQueue(const std::function<void(const QueueItem&)>& visit) const {
    if (!visit) return;
    for (const auto& [key, item] : m_requestQueue.Snapshot())
        if (item) visit(*item);
}

std::string Server::GetVendorID() const {
    return ZVCore::VendorID::get();
}

} // namespace ZVServer::Server
