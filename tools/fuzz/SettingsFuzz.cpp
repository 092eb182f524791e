// The settings document on arbitrary JSON text: as the baked document, and as the backend's settings
// answer handed to the settings manager. Nothing may crash, and writing a document back settles: each
// round of writing and reading fills one more level of absent sections with their defaults, so within a
// few rounds (the deepest nesting of the key tables) a round writes the table it read.
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZVGameSettings::GameSettings::GameSettings;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (std::shared_ptr<GameSettings> document =
            ZVGameSettings::GameSettingsScriptable::ParseDocument(text)) {
        constexpr int MAX_ROUNDS = 8;
        ZVCore::Hashtable written = document->GenerateHashTable(false);
        bool settled = false;
        for (int round = 0; round < MAX_ROUNDS && !settled; ++round) {
            GameSettings reread;
            reread.ParseResponse(written, true);
            ZVCore::Hashtable next = reread.GenerateHashTable(false);
            settled = next == written;
            written = std::move(next);
        }
        if (!settled) std::abort();
        (void)document->GetInterstitialGlobalCoolDown();
        if (document->adSettings && document->adSettings->splashInterstitialSettings)
            (void)document->adSettings->splashInterstitialSettings->ShowsOnBoot(
                static_cast<std::int32_t>(size));
    }

    // The same text as the "settings" helper of an answer.
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(text);
    ZVCore::Hashtable resources;
    ZVCore::Hashtable helpers;
    helpers.Set("settings", std::move(decoded));
    resources.Set("helper_objects", std::move(helpers));
    auto handler = std::make_shared<ZVServer::Server::ResponseObjectHandler>(
        std::move(resources), std::weak_ptr<ZVServer::Server::ServerCache>{});
    static ZVGameSettings::GameSettingsManager manager;
    static const bool initialised = (manager.Initialise(nullptr), true);
    (void)initialised;
    manager.GetGameSettingsSuccess(handler);
    if (!manager.GetGameSettings()) std::abort();
    return 0;
}
