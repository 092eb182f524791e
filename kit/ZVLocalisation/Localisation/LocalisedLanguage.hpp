// One language's texts: a tree of named texts and groups, built from a language file's JSON object
// ({"locale", "version", "text"}). Needs the kit's Value.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVLocalisation::Localisation {

struct LocalisedEntry;
using LocalisedStrings = std::map<std::string, LocalisedEntry, std::less<>>;

// A text, or a group of entries when `group` is set.
struct LocalisedEntry {
    std::string text;
    std::unique_ptr<LocalisedStrings> group;
};

class LocalisedLanguage {
public:
    // Fills the language from a decoded language file, in file order: "text" must be an object,
    // "version" an integer, "locale" a text; then the texts. False with `error` set on the first
    // problem; whatever was read up to it stays (IsLocaleRead tells whether the id was).
    [[nodiscard]] bool Build(const ZVCore::Value& json, std::string& error);

    // The text under "Name" or "Group.Name" (split at the first '.'); none for groups, arrays and
    // anything missing.
    [[nodiscard]] std::optional<std::string> GetString(std::string_view key) const;

    [[nodiscard]] const LocalisedStrings& Strings() const noexcept { return m_strings; }
    [[nodiscard]] std::int32_t Version() const noexcept { return m_version; }
    [[nodiscard]] const std::string& ID() const noexcept { return m_id; }
    [[nodiscard]] bool IsLocaleRead() const noexcept { return m_localeRead; }

private:
    LocalisedStrings m_strings;
    std::int32_t m_version = 0;
    std::string m_id;
    bool m_localeRead = false;
};

} // namespace ZVLocalisation::Localisation
