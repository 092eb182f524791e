// Texts by dotted key in the language chosen from the device language (see LocalisationManager). Needs
// the core's facade (device language).
#pragma once

#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace ZVLocalisation::Localisation {

class TextManager {
public:
    static constexpr std::string_view DEFAULT_LANGUAGE_ID = LocalisationManager::DEFAULT_LANGUAGE_ID;
    static constexpr std::string_view DEBUG_MISSING_STRING_TEXT = "_0_";
    // Shows DEBUG_MISSING_STRING_TEXT for every text, to spot texts that skip localisation.
    static inline bool DEBUG_TEST_MISSING_STRINGS = false;

    TextManager();
    ~TextManager();
    TextManager(const TextManager&) = delete;
    TextManager& operator=(const TextManager&) = delete;

    // Makes the localisation manager, then InitializeInGame.
    void Initialise();
    // Sets the language from the device's language code.
    void InitializeInGame();
    // The current language's text, "-KEY NOT FOUND-" when it has none.
    [[nodiscard]] std::string Get(std::string_view key) const;
    void SetCurrentLanguage(std::string_view id);
    [[nodiscard]] std::string GetCurrentLanguage() const;
    [[nodiscard]] const LocalisationManager* GetLocalisationManager() const noexcept {
        return m_localisationManager.get();
    }

private:
    LocalisationManager& Manager();

    std::unique_ptr<LocalisationManager> m_localisationManager;
};

} // namespace ZVLocalisation::Localisation
