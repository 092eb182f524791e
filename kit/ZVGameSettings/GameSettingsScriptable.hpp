// The settings document baked into the app: a JSON text resource read once into a document. The file
// holds the document's table as the backend sends it (the settings keys; the tag and id are implied).
// Needs eng_scenes (resources) and the backend JSON codec.
#pragma once

#include <memory>
#include <string_view>

namespace ZVGameSettings {

namespace GameSettings {
class GameSettings;
}

// Adds nothing; the base of settings assets.
class GameSettingsScriptableBase {
public:
    virtual ~GameSettingsScriptableBase() = default;
};

class GameSettingsScriptable : public GameSettingsScriptableBase {
public:
    // assets/Configs/GameSettings.json.
    static constexpr std::string_view DEFAULT_RESOURCE_PATH = "Configs/GameSettings";

    std::shared_ptr<GameSettings::GameSettings> gameSettings;

    // The asset with the resource's document; its document is null when the resource is missing or its
    // text is not a well-formed settings document.
    [[nodiscard]] static std::shared_ptr<GameSettingsScriptable>
    Load(std::string_view resourcePath = DEFAULT_RESOURCE_PATH);
    // A document from JSON text (an object of settings keys); null when the text is not one.
    [[nodiscard]] static std::shared_ptr<GameSettings::GameSettings> ParseDocument(std::string_view json);
};

} // namespace ZVGameSettings
