/*
 * Picks the current language and answers key lookups from it. SetLanguage tries candidate ids
 * through TryLanguage; ReadLanguageFile decodes each file and stores the result in m_languages
 * under the locale the file itself states. The chosen id is then looked up in that map to set
 * m_currentLanguage, the pointer that GetString and GetCurrentVersion read. The id and the pointer
 * are separate state, so the id can change while the texts stay those of the earlier language.
 */
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace ZVLocalisation::Localisation {
namespace {

// Language ids name files: letters, digits, "_" and "-" only.
bool IsPlainId(std::string_view id) {
    // The id becomes part of a resource path, so "/" and "." must not get through. The empty check
    // is needed because all_of is true for an empty range.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

} // namespace

void LocalisationManager::SetLanguage(std::string_view id) {
    m_currentLanguageID.clear();
    // For "fr_CA" this tries "fr_CA", then "fr". An id that starts with "_" has no usable first
    // part and goes straight to the default.
    if (TryLanguage(id)) {
        m_currentLanguageID = id;
    } else if (const std::size_t underscore = id.find('_'); underscore != std::string_view::npos &&
                                                            underscore > 0 &&
                                                            TryLanguage(id.substr(0, underscore))) {
        m_currentLanguageID = id.substr(0, underscore);
    }
    if (m_currentLanguageID.empty()) {
        m_currentLanguageID = DEFAULT_LANGUAGE_ID;
        if (!DoLanguageExist(DEFAULT_LANGUAGE_ID)) (void)ReadLanguageFile(DEFAULT_LANGUAGE_ID);
    }
    // The map is keyed by the file's locale, not by the id in its name, so a file that states
    // another locale is not found here under the requested id.
    if (const auto found = m_languages.find(m_currentLanguageID); found != m_languages.end())
        m_currentLanguage = found->second;
}

bool LocalisationManager::TryLanguage(std::string_view id) {
    if (id.empty()) return false;
    // Read first: a newer file replaces a loaded language.
    const bool read = ReadLanguageFile(id);
    // A failed read also covers a file that is no newer than the loaded language, which is still
    // usable.
    return read || DoLanguageExist(id);
}

bool LocalisationManager::ReadLanguageFile(std::string_view id) {
    if (!IsPlainId(id)) return false;
    const std::string path = std::string(FILEFOLDER) + "/" + std::string(BASEFILENAME) + std::string(id);
    const std::optional<std::string> text = eng::Resources::LoadText(path);
    if (!text) return false;

    auto language = std::make_shared<LocalisedLanguage>();
    bool decoded = true;
    const ZVCore::Value json = ZVCore::JsonSerializer::JsonDecode(*text, decoded);
    std::string error;
    bool built = false;
    if (!decoded)
        error = "the text does not parse";
    else
        built = language->Build(json, error);
    if (!built) {
        eng::Log(eng::LogLevel::Error, "localisation",
                 std::string(NOT_JSON_MESSAGE) + error + " (" + path + std::string(FILEEXTENSION) + ")");
        // Build reads the locale after the version, so a partial language kept here has both its
        // key and its version.
        if (!language->IsLocaleRead()) return false;
    }

    const auto loaded = m_languages.find(language->ID());
    if (loaded != m_languages.end()) {
        // An equal version does not replace: with 3 loaded, a file of version 3 is refused and one
        // of version 4 is stored. Replacing swaps only the map's pointer; m_currentLanguage keeps
        // the old object alive until SetLanguage sets it again.
        if (loaded->second->Version() >= language->Version()) return false;
        loaded->second = std::move(language);
    } else {
        // Copied before the pointer is moved into the map, so the key does not depend on an object
        // already handed over.
        std::string key = language->ID();
        m_languages.emplace(std::move(key), std::move(language));
    }
    return true;
}

bool LocalisationManager::DoLanguageExist(std::string_view id) const {
    return m_languages.find(id) != m_languages.end();
}

std::string LocalisationManager::GetString(std::string_view key) const {
    if (m_currentLanguage) {
        if (std::optional<std::string> text = m_currentLanguage->GetString(key)) return std::move(*text);
    }
    return std::string(FALLBACK_TEXT);
}

std::int32_t LocalisationManager::GetCurrentVersion() const noexcept {
    return m_currentLanguage ? m_currentLanguage->Version() : 0;
}

} // namespace ZVLocalisation::Localisation
