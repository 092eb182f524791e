/*
 * Builds the settings document that ships with the app from a JSON text resource. Load reads the
 * text and ParseDocument turns it into a document the same way for any JSON text, so the result
 * can be checked with the same well-formedness test as a backend answer.
 */
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <optional>
#include <string>
#include <utility>

namespace ZVGameSettings {

std::shared_ptr<GameSettingsScriptable> GameSettingsScriptable::Load(std::string_view resourcePath) {
    auto asset = std::make_shared<GameSettingsScriptable>();
    const std::optional<std::string> text = eng::Resources::LoadText(resourcePath);
    // A missing resource gives an asset with a null document and no log entry here; only text that
    // fails to parse is logged as an error. The asset itself is never null.
    if (!text) return asset;
    asset->gameSettings = ParseDocument(*text);
    if (!asset->gameSettings)
        eng::Log(eng::LogLevel::Error, "settings",
                 "the baked settings document is not a settings document: " + std::string(resourcePath));
    return asset;
}

std::shared_ptr<GameSettings::GameSettings> GameSettingsScriptable::ParseDocument(std::string_view json) {
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
    ZVCore::Hashtable* table = decoded.AsHashtable();
    // JSON that does not decode to an object, such as a list, ends here.
    if (table == nullptr) return nullptr;
    // As the backend client tags the settings it receives.
    table->Set("object_type", std::string(GameSettings::GameSettings::TYPE_TAG));
    // Both values are set after decoding, so they replace any tag or id the text itself holds.
    table->Set("object_id", std::string(GameSettings::GameSettings::OBJECT_ID));
    auto document = std::make_shared<GameSettings::GameSettings>();
    // The table lives inside the decoded value and is moved out here, so neither may be read
    // afterwards.
    document->ParseResponse(std::move(*table), true);
    if (!document->IsWellFormed()) return nullptr;
    return document;
}

} // namespace ZVGameSettings
