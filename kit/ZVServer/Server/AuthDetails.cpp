/*
 * Keeps the backend identity in memory, moves it to and from storage, and builds the signed
 * payload that goes with a request. Load fills the fields at the start, and later changes reach
 * storage through Save. The two secrets go through protected storage with the key-value store as a
 * fallback for reading, while the other fields use the key-value store directly. GeneratePayload
 * signs with the creation key held in memory, and ToQueryString turns such a table into query
 * text.
 */
#include "kit/ZVServer/Server/AuthDetails.hpp"

#include "engine/core/Log.hpp"
#include "engine/net/UrlEscape.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/storage/SecretStore.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Utils/Application.hpp"
#include "kit/ZVCore/Utils/Crypto.hpp"
#include "kit/ZVCore/Utils/NumberText.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/Request.hpp"

#include <sys/random.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace ZVServer::Server {

namespace {

constexpr std::string_view LOG_CATEGORY = "Server";

// The two values that must never sit in the plain key-value store.
std::string LoadSecret(const eng::SecretStore& secrets, std::string_view name) {
    // A value held in protected storage wins even if it is empty; the key-value store is asked
    // only when there is none.
    if (std::optional<std::string> held = secrets.Get(name)) return *held;
    return eng::Preferences::Store().GetString(name);
}

void SaveSecret(eng::SecretStore& secrets, std::string_view name, const std::string& value) {
    eng::KeyValueStore& store = eng::Preferences::Store();
    // The plain entry is deleted only after the protected write succeeded, so one copy exists at
    // each moment.
    if (secrets.Set(name, value)) {
        store.Delete(name);
        return;
    }
    // Keeps whatever an earlier version left in the store, so a failed write never loses the credential.
    eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
             "protected storage refused a credential (" + std::string(name) + "); kept in memory only");
}

// A 64-bit draw of the kernel's cryptographic generator.
std::uint64_t SecureRandom64() {
    std::uint64_t value = 0;
    unsigned char bytes[sizeof value];
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues at the first unfilled
    // byte. An error or a zero ends it, and a partly filled buffer is then discarded for the
    // fallback.
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled == sizeof bytes) {
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // getrandom is missing only on very old kernels; random_device reads the same source there.
    std::random_device device;
    // random_device gives 32 bits a draw, so two are joined: draws of 1 and 2 give 0x100000002 in
    // either order of halves' meaning, one high and one low.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

void AppendValueText(std::string& out, const ZVCore::Value& value) {
    switch (value.Kind()) {
    case ZVCore::ValueKind::Null:
        out += "null";
        return;
    case ZVCore::ValueKind::Bool:
        out += value.ToBool() ? "true" : "false";
        return;
    // Both widths are read as 64-bit, so a Long is not cut.
    case ZVCore::ValueKind::Int:
    case ZVCore::ValueKind::Long:
        out += std::to_string(value.ToLong());
        return;
    case ZVCore::ValueKind::Float:
    case ZVCore::ValueKind::Double:
        // A number that AppendGeneral declines is written as null, so the pair still has a value.
        if (!ZVCore::NumberText::AppendGeneral(out, value.ToDouble())) out += "null";
        return;
    case ZVCore::ValueKind::String:
        out += *value.AsString();
        return;
    default:
        out += JSON::JsonEncode(value).value_or("null");
        return;
    }
}

} // namespace

void AuthDetails::Load() {
    const eng::SecretStore secrets;
    const eng::KeyValueStore& store = eng::Preferences::Store();
    authCreationKey = LoadSecret(secrets, AUTH_CREATION_KEY);
    authPlayerId = store.GetString(AUTH_PLAYER_ID);
    authInstallId = store.GetString(AUTH_INSTALL_ID);
    authGameEditionId = store.GetString(AUTH_GAME_EDITION_ID);
    authGameEditionVersion = store.GetString(AUTH_GAME_EDITION_VERSION);
    circletAccessToken = LoadSecret(secrets, CIRCLET_ACCESS_TOKEN);
    authResourceVariant = store.GetString(AUTH_RESOURCE_VARIANT);
    // Stored as an integer: 1 means frozen, while a missing entry or another number reads as
    // false.
    freezeRequests = store.GetInt(FREEZE_REQUESTS, 0) == 1;
}

void AuthDetails::Save() {
    eng::SecretStore secrets;
    eng::KeyValueStore& store = eng::Preferences::Store();
    // The secrets come before store.Save below, so the removal of their plain entries is written
    // out together with the fields.
    SaveSecret(secrets, AUTH_CREATION_KEY, authCreationKey);
    store.SetString(AUTH_PLAYER_ID, authPlayerId);
    store.SetString(AUTH_INSTALL_ID, authInstallId);
    store.SetString(AUTH_GAME_EDITION_ID, authGameEditionId);
    store.SetString(AUTH_GAME_EDITION_VERSION, authGameEditionVersion);
    SaveSecret(secrets, CIRCLET_ACCESS_TOKEN, circletAccessToken);
    store.SetInt(FREEZE_REQUESTS, freezeRequests ? 1 : 0);
    if (!store.Save())
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "auth details not saved: " + store.LastError());
}

void AuthDetails::CreateInstallId() {
    const std::string clock = std::to_string(ZVCore::TimeUtils::GetEpochTimeMills());
    const std::string seed = std::to_string(SecureRandom64());
    // The clock text is the key and the random draw the message, following the argument order used
    // for signatures.
    authInstallId = ZVCore::Crypto::GetHMAC(clock, seed);
    authGameEditionId = std::string(GAME_EDITION_ANDROID);
    // Save writes the other fields as well, so Load must have run before; otherwise the empty
    // values in memory would replace the stored identity.
    Save();
}

void AuthDetails::Logout() {
    eng::SecretStore secrets;
    eng::KeyValueStore& store = eng::Preferences::Store();
    // A failed deletion is logged and the loop goes on, so one failure does not keep the other
    // secret or the identity in place.
    for (std::string_view secret : {AUTH_CREATION_KEY, CIRCLET_ACCESS_TOKEN}) {
        if (!secrets.Delete(secret))
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "a credential could not be deleted: " + std::string(secret));
    }
    // The secret names are listed here too, because LoadSecret falls back to this store and would
    // bring an old entry back.
    for (std::string_view key :
         {AUTH_CREATION_KEY, AUTH_PLAYER_ID, AUTH_INSTALL_ID, AUTH_GAME_EDITION_ID, AUTH_GAME_EDITION_VERSION,
          CIRCLET_ACCESS_TOKEN, AUTH_RESOURCE_VARIANT, FREEZE_REQUESTS})
        store.Delete(key);
    *this = AuthDetails{};
    if (!store.Save()) eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "logout not saved: " + store.LastError());
}

std::optional<ZVCore::Hashtable> AuthDetails::GeneratePayload(Request& request, std::string_view url) {
    RequestData& data = request.requestData;
    // A signature covers the URL it was made for: one made before an environment switch is made anew.
    if (!request.requestHash.empty() && !data.uri.empty() && data.uri != url) request.requestHash.clear();
    // Set after the comparison above, which needs the previous URL, and before GetJson, so that
    // the text to be signed is made with the new one.
    data.uri = std::string(url);
    const std::optional<std::string> requestData = data.GetJson();
    if (!requestData) return std::nullopt;
    // A signature that survived the check above is reused. Without a creation key, as before the
    // player is registered, the request stays unsigned.
    if (request.requestHash.empty() && !authCreationKey.empty())
        request.requestHash = ZVCore::Crypto::GetHMAC(authCreationKey, *requestData);

    ZVCore::Hashtable payload;
    payload.Set("install_id", authInstallId);
    payload.Set("game_id", std::string(GAME_ID));
    payload.Set("game_edition_id", authGameEditionId);
    // Read from the running application, not from the stored authGameEditionVersion.
    payload.Set("game_edition_version", ZVCore::Application::GetApplicationVersion());
    payload.Set("auth_resource_variant", authResourceVariant);
    payload.Set("utc_offset", static_cast<std::int64_t>(request.utcOffset));
    // The very string that was signed, not a second encoding, since a difference of one byte would
    // give another HMAC.
    payload.Set("request_data", *requestData);
    // The signature and the player id are left out when empty, whereas the fields above are sent
    // even as empty texts.
    if (!request.requestHash.empty()) payload.Set("request_data_hash", request.requestHash);
    if (!authPlayerId.empty()) payload.Set("auth_player_id", authPlayerId);
    return payload;
}

std::string AuthDetails::ToQueryString(const ZVCore::Hashtable& payload) {
    std::string query;
    for (const auto& [name, value] : payload) {
        // True from the second pair on, as the first has at least added its equals sign. A table
        // with a = 1 and b = true gives a=1&b=true; an empty table gives an empty text.
        if (!query.empty()) query.push_back('&');
        query += eng::net::EscapeUrl(name);
        query.push_back('=');
        std::string text;
        AppendValueText(text, value);
        // Escaped as a whole after conversion, so an ampersand or equals sign inside a value
        // cannot split the pair.
        query += eng::net::EscapeUrl(text);
    }
    return query;
}

} // namespace ZVServer::Server
