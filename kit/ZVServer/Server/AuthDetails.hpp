// The player's backend credentials and identity, held by the server: loading and saving them (the creation
// key and the social token in protected storage, the rest in the key-value store), the install id made at
// the first start, and the signed authentication payload of a request. Main thread only. Needs
// eng_storage, zv_core (Crypto, Value) and the backend JSON codec.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ZVServer::Server {

class Request;

class AuthDetails {
public:
    // Stored names.
    static constexpr std::string_view AUTH_CREATION_KEY = "authCreationKey";
    static constexpr std::string_view AUTH_PLAYER_ID = "authPlayerId";
    static constexpr std::string_view AUTH_INSTALL_ID = "authInstallId";
    static constexpr std::string_view AUTH_GAME_EDITION_ID = "authGameEditionId";
    static constexpr std::string_view AUTH_GAME_EDITION_VERSION = "authGameEditionVersion";
    static constexpr std::string_view CIRCLET_ACCESS_TOKEN = "circletAccessToken";
    static constexpr std::string_view AUTH_RESOURCE_VARIANT = "authResourceVariant";
    static constexpr std::string_view FREEZE_REQUESTS = "freezeRequests";

    static constexpr std::string_view GAME_ID = "dravolk";
    static constexpr std::string_view GAME_EDITION_ANDROID = "android";

    // The creation key: HMAC key of every signature. Never logged.
    std::string authCreationKey;
    std::string authPlayerId;
    std::string authInstallId;
    std::string authGameEditionId;
    std::string authGameEditionVersion;
    // The social SDK's token; loaded and saved only. Never logged.
    std::string circletAccessToken;
    // Loaded (and re-read for a new player), never written here.
    std::string authResourceVariant;
    bool freezeRequests = false;

    // Reads every field: the two secrets from protected storage, else from a key-value entry an earlier
    // version left; the rest from the key-value store. Missing values read as "" (freeze as false).
    void Load();
    // Writes every field but the resource variant, then saves the key-value store. A secret leaves the
    // key-value store only once protected storage holds it.
    void Save();
    // First start: the install id (Base64 HMAC-SHA256, 44 characters) from the clock and a draw of the
    // system's cryptographic random source; the edition becomes "android"; saved.
    void CreateInstallId();
    // Forgets the credentials and identity (memory, protected storage and their key-value entries), and
    // nothing else of the store.
    void Logout();

    // The authentication payload of a backend request to `url` (no query). Sets the request data's uri,
    // signs it with the creation key unless it already carries a signature for that URL, and keeps the
    // signature in the request. None when the request data cannot be written as JSON.
    [[nodiscard]] std::optional<ZVCore::Hashtable> GeneratePayload(Request& request, std::string_view url);

    // "name=value&..." in the table's order, both form-escaped; texts as they are, numbers in decimal,
    // bools as true/false, null as "null", tables and lists as their JSON text.
    [[nodiscard]] static std::string ToQueryString(const ZVCore::Hashtable& payload);
};

} // namespace ZVServer::Server
