/*
 * Turns a decoded language file into a tree of texts and answers dotted keys from it. Build checks
 * the outer fields in a fixed order, then Fill walks the "text" object recursively and adds to
 * m_strings as it goes, so a failure leaves a usable part behind. GetString searches the same tree
 * but enters at most one group, however deep Fill went.
 */
#include "kit/ZVLocalisation/Localisation/LocalisedLanguage.hpp"

#include <utility>

namespace ZVLocalisation::Localisation {
namespace {

using ZVCore::Hashtable;
using ZVCore::Value;
using ZVCore::ValueKind;

// Strings become texts, objects groups; arrays are skipped. Anything else stops the fill.
bool Fill(const Hashtable& source, LocalisedStrings& target, std::string_view path, std::string& error) {
    for (const auto& [name, value] : source) {
        if (const std::string* text = value.AsString()) {
            target[name] = LocalisedEntry{*text, nullptr};
        } else if (const Hashtable* members = value.AsHashtable()) {
            auto group = std::make_unique<LocalisedStrings>();
            // The dotted path serves error messages only, for example "Shop.Title"; entries are
            // stored under their plain name.
            const std::string memberPath = path.empty() ? name : std::string(path) + "." + name;
            const bool filled = Fill(*members, *group, memberPath, error);
            // The group is attached before the result is checked, so the texts read ahead of a
            // problem inside it are kept.
            target[name] = LocalisedEntry{{}, std::move(group)};
            if (!filled) return false;
        } else if (!value.IsArrayList()) {
            error = "\"" + (path.empty() ? name : std::string(path) + "." + name) + "\" is not a text";
            return false;
        }
    }
    return true;
}

} // namespace

bool LocalisedLanguage::Build(const Value& json, std::string& error) {
    const Hashtable* file = json.AsHashtable();
    if (!file) {
        error = "the file is not a JSON object";
        return false;
    }
    // The order of the checks matters to the caller: a fault in "text" or "version" returns before
    // the locale is read, and such a language cannot be stored.
    const Hashtable* text = file->GetHashtable("text");
    if (!text) {
        error = "\"text\" is missing or not an object";
        return false;
    }
    const Value* version = file->Find("version");
    if (!version || version->Kind() != ValueKind::Int) {
        error = "\"version\" is missing or not an integer";
        return false;
    }
    m_version = version->ToInt();
    const Value* locale = file->Find("locale");
    const std::string* id = locale ? locale->AsString() : nullptr;
    if (!id) {
        error = "\"locale\" is missing or not a text";
        return false;
    }
    m_id = *id;
    m_localeRead = true;
    return Fill(*text, m_strings, {}, error);
}

std::optional<std::string> LocalisedLanguage::GetString(std::string_view key) const {
    const LocalisedStrings* strings = &m_strings;
    const std::size_t dot = key.find('.');
    if (dot != std::string_view::npos) {
        // "Shop.Buy.Title" looks in group "Shop" for an entry literally named "Buy.Title"; it does
        // not go on into a group "Buy". A first part that names a text rather than a group gives
        // no result.
        const auto group = m_strings.find(key.substr(0, dot));
        if (group == m_strings.end() || !group->second.group) return std::nullopt;
        strings = group->second.group.get();
        key = key.substr(dot + 1);
    }
    const auto found = strings->find(key);
    if (found == strings->end() || found->second.group) return std::nullopt;
    return found->second.text;
}

} // namespace ZVLocalisation::Localisation
