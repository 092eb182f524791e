// The loaded languages and the current one: language files are the text resources
// "Configs/Localisation/Localisation_" + id, chosen with a fallback chain (id, its part before "_",
// then "en"). Needs eng_scenes (resources), eng_core (log) and the kit's JSON reader.
#pragma once

#include "kit/ZVLocalisation/Localisation/LocalisedLanguage.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ZVLocalisation::Localisation {

class LocalisationManager {
public:
    static constexpr std::string_view FALLBACK_TEXT = "-KEY NOT FOUND-";
    static constexpr std::string_view DEFAULT_LANGUAGE_ID = "en";
    static constexpr std::string_view FILEFOLDER = "Configs/Localisation";
    static constexpr std::string_view BASEFILENAME = "Localisation_";
    // The files' extension; resources are found without it.
    static constexpr std::string_view FILEEXTENSION = ".txt";
    static constexpr std::string_view NOT_JSON_MESSAGE = "The text file is not in JSON format, ";

    // Tries `id`, then the part of it before its first "_", then "en". The current language becomes the
    // one loaded under the chosen id; when none is, the current language stays as it was.
    void SetLanguage(std::string_view id);
    // Reads the language file of `id` (again on every call). True when its language was stored: new, or
    // of a higher version than the one loaded under its "locale". A file that does not decode or build
    // is logged; it is stored with the texts read so far only when its "locale" was read.
    [[nodiscard]] bool ReadLanguageFile(std::string_view id);
    [[nodiscard]] bool DoLanguageExist(std::string_view id) const;
    // The current language's text, or FALLBACK_TEXT.
    [[nodiscard]] std::string GetString(std::string_view key) const;
    // Null before any language became current.
    [[nodiscard]] const LocalisedLanguage* GetLanguage() const noexcept { return m_currentLanguage.get(); }
    [[nodiscard]] const std::string& GetCurrentLanguage() const noexcept { return m_currentLanguageID; }
    // The current language's version; 0 without one.
    [[nodiscard]] std::int32_t GetCurrentVersion() const noexcept;

private:
    [[nodiscard]] bool TryLanguage(std::string_view id);

    std::string m_currentLanguageID = std::string(DEFAULT_LANGUAGE_ID);
    std::map<std::string, std::shared_ptr<const LocalisedLanguage>, std::less<>> m_languages;
    std::shared_ptr<const LocalisedLanguage> m_currentLanguage;
};

} // namespace ZVLocalisation::Localisation
