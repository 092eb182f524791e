// Texts by dotted key in the language chosen from the device. Standard library only for now.
#pragma once

#include <string>
#include <string_view>

namespace ZVLocalisation::Localisation {

// Least form: filled in with localisation.
// No language files are read yet.
class TextManager {
public:
    static constexpr const char* DEFAULT_LANGUAGE_ID = "en";

    void Initialise() { InitializeInGame(); }
    void InitializeInGame() {}
    // The key itself until the language files are read.
    [[nodiscard]] std::string Get(std::string_view key) const { return std::string(key); }
    void SetCurrentLanguage(std::string_view id) { m_currentLanguageID = id; }
    [[nodiscard]] const std::string& GetCurrentLanguage() const noexcept { return m_currentLanguageID; }

private:
    std::string m_currentLanguageID = DEFAULT_LANGUAGE_ID;
};

} // namespace ZVLocalisation::Localisation
