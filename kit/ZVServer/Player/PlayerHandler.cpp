/*
 * Drives the player record through a small state machine: Initialise wires the events and sends
 * the start-up request, which moves from Pending to Done on an answer or to Failed on an error,
 * and only Failed lets a returning network send it again. Each answer passes through SetPlayer
 * before listeners are told, so they already see the new record. The first record also triggers
 * the advertising id request, whose answer comes back through a callback that may outlive the
 * handler. Segment ids arrive separately, with the extra data of answers.
 */
#include "kit/ZVServer/Player/PlayerHandler.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Player/PlayerCreatedSchema.hpp"
#include "kit/ZVServer/Requests/GDPRConsentRecord.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/Server.hpp"

#include <algorithm>
#include <utility>

namespace ZVServer::Player {
namespace {

using Events::ServerEvents;

constexpr std::string_view GAME_SEGMENT_ID = ZVCore::ServerBucket::GAME_SEGMENT_ID;

// Without an analytics facade the event is dropped, not queued.
void PostAnalytics(std::shared_ptr<ZVAnalytics::Analytics::ClosedSchema> schema) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::move(schema));
}

// Touches only a to z, so the result does not depend on the locale: "ab-1" becomes "AB-1". The
// hash of an id depends on its letter case, so this must stay the same for hashes to remain
// comparable with stored ones.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// An id of only zeros and hyphens is one the device withheld.
bool IsRealAdvertisingId(std::string_view advertisingId) {
    // An empty id also finds nothing and counts as not real.
    return advertisingId.find_first_not_of("0-") != std::string_view::npos;
}

} // namespace

PlayerHandler::PlayerHandler() = default;

// The subscribed handlers point at this object, so they must be removed before its members go.
PlayerHandler::~PlayerHandler() {
    Unsubscribe();
}

void PlayerHandler::Initialise(Server::Server* server, ZVCore::DeviceSettingsManager* deviceSettingsManager,
                               ClientAB::ClientABTestSystem* clientABTestSystem) {
    // The request object doubles as the mark that set-up has run; a second call would otherwise
    // subscribe everything twice.
    if (m_playerServer) return;
    m_server = server;
    m_deviceSettingsManager = deviceSettingsManager;
    m_playerServer = std::make_unique<Requests::PlayerServer>(this);

    m_pushTokenSubscription = ZVCore::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Subscribe(
        this, "GotNotificationToken", [this](const std::string& token) { GotNotificationToken(token); });
    m_idfaSubscription = ZVCore::DeviceSettings::IDFAReceived.Subscribe(
        this, "HandleIDFAReceived", [this](bool trackingEnabled) { HandleIDFAReceived(trackingEnabled); });
    // Subscribed ahead of the start-up request, because an answer from inside the send could
    // otherwise deliver its segment ids before anyone listens.
    m_extraDataSubscription = ServerEvents::ExtraData.Subscribe(this, &PlayerHandler::UpdatePlayerSegments);

    m_networkSubscription =
        Server::Server::OnNetworkReturned.Subscribe(this, &PlayerHandler::HandleNetworkReturned);

    // Without a server the subscriptions stay, but no start-up request goes out.
    if (!m_server) return;
    if (PlayerId().empty() && clientABTestSystem) m_createGroups = clientABTestSystem->AssignGroups();
    SendStartupRequest();
}

void PlayerHandler::SendStartupRequest() {
    if (!m_server || !m_playerServer) return;
    // Set first: an answer can come back from inside the send (a fresh cached one).
    m_startupRequest = StartupRequest::Pending;
    // Read again on each send: if an id has been stored since a failed create, the retry fetches
    // that player instead of creating another.
    const std::string playerId = PlayerId();
    if (playerId.empty()) {
        m_playerServer->CreatePlayer(*m_server, m_createGroups);
    } else {
        m_playerServer->GetPlayer(*m_server, playerId);
    }
}

void PlayerHandler::Error() {
    // Errors in other states are ignored, so once start-up is Done a later failure cannot cause
    // the player to be requested again.
    if (m_startupRequest != StartupRequest::Pending) return;
    m_startupRequest = StartupRequest::Failed;
    eng::Log(eng::LogLevel::Warning, "PlayerHandler",
             "player request failed; sent again once the backend is back");
}

void PlayerHandler::HandleNetworkReturned() {
    // The send sets Pending at once, so repeated network signals do not start a second request
    // while one is running.
    if (m_startupRequest == StartupRequest::Failed) SendStartupRequest();
}

std::optional<std::string> PlayerHandler::GetCountryCode() const {
    if (!m_player) return std::nullopt;
    return m_player->country;
}

std::string PlayerHandler::GetSegmentId() const {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetString(GAME_SEGMENT_ID, m_segmentId) : m_segmentId;
}

void PlayerHandler::HandlePlayer(const std::shared_ptr<Requests::Player>& player,
                                 const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
    // Settled even when the player is null: an answer came, so there is nothing to send again.
    if (m_startupRequest == StartupRequest::Pending) m_startupRequest = StartupRequest::Done;
    SetPlayer(player);
    // Consent is updated before the event below, so its listeners find the new record there.
    // Without a handler the consent record is set to null.
    if (ZVCore::Umbrella::GDPRAccess* consent = ZVCore::Umbrella::GDPR())
        consent->SetConsentRecord(handler ? handler->GetHelperObject<Requests::GDPRConsentRecord>()
                                          : nullptr);
    ServerEvents::SendGotPlayerEvent(player);
}

void PlayerHandler::PlayerCreated(const std::shared_ptr<Requests::Player>& player) {
    // An answer without a player still announces the new player: the id is stored by now, and the
    // listeners fetch what they need again.
    if (m_startupRequest == StartupRequest::Pending) m_startupRequest = StartupRequest::Done;
    // Country and reinstall flag come from the record, so without one there is no analytics event.
    if (player)
        PostAnalytics(std::make_shared<ZVAnalytics::Analytics::PlayerCreatedSchema>(
            player->country, m_segmentIDs, player->reinstall));
    SetPlayer(player);
    ServerEvents::SendNewPlayerEvent(player);
}

void PlayerHandler::SetPlayer(std::shared_ptr<Requests::Player> player) {
    if (!player) return;
    // Stored before the advertising id is requested, since the answer is compared with this
    // record.
    m_player = std::move(player);
    if (!m_requestedAdvertisingIDThisBoot) {
        // Set before asking, so another record arriving during the request does not ask a second
        // time.
        m_requestedAdvertisingIDThisBoot = true;
        RequestAdvertisingId();
    }
}

void PlayerHandler::GotNotificationToken(std::string_view token) {
    if (!m_playerServer || !m_player) return;
    // A record without a token counts as different, so the first token is uploaded.
    if (m_player->pushNotificationToken && *m_player->pushNotificationToken == token) return;
    m_playerServer->UpdatePlayerNotificationToken(PlayerId(), token);
}

void PlayerHandler::HandleIDFAReceived(bool /*trackingEnabled*/) {
    // Asks even if an id was requested before, and marks it so that a later first record does not
    // ask again.
    m_requestedAdvertisingIDThisBoot = true;
    RequestAdvertisingId();
}

void PlayerHandler::GotAdvertisingIdentifier(std::string_view advertisingId, bool /*trackingEnabled*/) {
    const std::string hash = ZVCore::Encryption::CalculateMD5Hash(UpperAscii(advertisingId));
    if (m_player) {
        // A matching hash ends the call here: neither the upload nor the analytics event repeats
        // what the record already holds.
        if (m_player->advertisingID && *m_player->advertisingID == hash) return;
        // A withheld id is not uploaded, so its hash cannot replace one the record has.
        if (IsRealAdvertisingId(advertisingId) && m_playerServer)
            m_playerServer->UpdatePlayerAdvertisingID(PlayerId(), hash);
    }
    PostAnalytics(std::make_shared<ZVAnalytics::Analytics::AdvertisingIDSchema>(hash));
}

void PlayerHandler::UpdatePlayerSegments(const ZVCore::Hashtable& extraData) {
    const ZVCore::Value* segments = extraData.Find("segment_ids");
    // A missing key keeps the current ids. A key that is present but holds no list, or no usable
    // text, clears them.
    if (segments == nullptr) return;
    m_segmentIDs.reset();
    if (const ZVCore::ArrayList* list = segments->AsArrayList()) {
        std::vector<std::string> ids;
        // Entries that cannot be read as text are skipped, the rest keep their order.
        for (const ZVCore::Value& entry : *list)
            if (auto text = Requests::ServerObjectBase::TryToCastText(entry)) ids.push_back(std::move(*text));
        if (!ids.empty()) m_segmentIDs = std::move(ids);
    }
    m_segmentId.clear();
    if (m_segmentIDs) {
        // The ids "12" and "34" become "12,34"; the separator goes in only once some text is
        // there.
        for (const std::string& id : *m_segmentIDs) {
            if (!m_segmentId.empty()) m_segmentId += ',';
            m_segmentId += id;
        }
    }
    // An empty result is saved too, so ids from an earlier answer do not linger in the save data.
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core())
        core->SetString(GAME_SEGMENT_ID, m_segmentId);
}

void PlayerHandler::RequestAdvertisingId() {
    ZVCore::DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    if (!device) return;
    // m_alive is owned by this handler alone, so the weak pointer expires with it. The raw `this`
    // may be used only after the lock succeeds.
    device->Settings().RunAdvertisingIdPlugin(
        [alive = std::weak_ptr<const bool>(m_alive), this](const std::string& id, bool tracking) {
            if (alive.lock()) GotAdvertisingIdentifier(id, tracking);
        });
}

// Also runs when Initialise never did, in which case the tokens are still default-constructed.
void PlayerHandler::Unsubscribe() {
    ZVCore::AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Unsubscribe(m_pushTokenSubscription);
    ZVCore::DeviceSettings::IDFAReceived.Unsubscribe(m_idfaSubscription);
    ServerEvents::ExtraData.Unsubscribe(m_extraDataSubscription);
    Server::Server::OnNetworkReturned.Unsubscribe(m_networkSubscription);
}

// Empty without a server, which callers treat the same as having no backend id yet.
std::string PlayerHandler::PlayerId() const {
    return m_server ? m_server->GetAuthPlayer().authPlayerId : std::string();
}

} // namespace ZVServer::Player
