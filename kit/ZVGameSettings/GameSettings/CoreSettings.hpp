// The kit core's sections of the settings document: audio switches ("audioSettings", always present),
// the forced connection, the settings wait and wallet, store and publishing links, the locale product
// code, the transaction log's sync and the web-image cache. Needs the backend record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class AudioSettings : public ServerObjectBase {
public:
    // Music and sound effects may play at all (the player's switches must be on as well).
    bool enableMusic = false;
    bool enableSFX = false;

    void AddMappings() override;
};

class ForceConnectionSettings : public ServerObjectBase {
public:
    // Least boots, sessions and plays before a connection is demanded.
    std::int32_t showAfterXBoots = 0;
    std::int32_t showAfterXSessions = 0;
    std::int32_t showAfterXGames = 0;
    bool enabled = false;

    void AddMappings() override;
};

class GameCoreSettings : public ServerObjectBase {
public:
    // ms the settings wait waits on the second and later boots.
    std::int64_t timeoutOnSubsequentBoots = 1000;
    bool enableBankAnalytics = false;

    void AddMappings() override;
};

class Links : public ServerObjectBase {
public:
    // Store pages of the other mobile platform and of this one.
    std::optional<std::string> appstoreIOSURL;
    std::optional<std::string> appstoreAndroidURL;
    std::optional<std::string> publishingLink;
    std::optional<std::string> publishingBannerURI;

    void AddMappings() override;
};

class PeltoSettings : public ServerObjectBase {
public:
    std::optional<std::string> productCodeForLocaleIOS;

    void AddMappings() override;
};

class MutationHistorySettings : public ServerObjectBase {
public:
    std::int32_t defaultTimeOut = 10;
    std::int32_t defaultPositiveMutationsCount = 10;

    void AddMappings() override;
};

class WebImageSettings : public ServerObjectBase {
public:
    // The shortest cache time-out a web image gets, whatever the document says.
    static constexpr std::int64_t MIN_IMAGE_CACHE_TIMEOUT_SECONDS = 4320;

    // ms after which a cached web image is fetched again; see GetImageCacheTimeoutSeconds.
    std::int64_t imageCacheTimeout = 0;

    // Whole seconds, at least MIN_IMAGE_CACHE_TIMEOUT_SECONDS.
    [[nodiscard]] std::int64_t GetImageCacheTimeoutSeconds() const noexcept;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
