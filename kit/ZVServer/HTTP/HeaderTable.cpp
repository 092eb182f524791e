/*
 * Keeps HTTP headers as a list of names, each with its values in the order they were added. Names
 * are trimmed and lower-cased on the way in and on every lookup, which makes them match regardless
 * of case. Add and Set go through Values, which creates missing entries; the reading methods use
 * Find, which does not.
 */
#include "kit/ZVServer/HTTP/HeaderTable.hpp"

namespace HTTP {

namespace {

// The characters are listed one by one, so the result does not depend on the locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Returns a view into the caller's text, valid only as long as that text is. Text made up of
// blanks alone comes back empty.
std::string_view HeaderTable::Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only A to Z are changed: " Content-Type " becomes "content-type", and other bytes stay as they
// are.
std::string HeaderTable::NormaliseName(std::string_view name) {
    std::string normalised(Trim(name));
    for (char& c : normalised) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return normalised;
}

// Compares exactly, so the name must already have gone through NormaliseName. The pointer leads
// into the table and should not be kept across later changes.
const std::vector<std::string>* HeaderTable::Find(std::string_view normalisedName) const {
    for (const Entry& entry : m_entries) {
        if (entry.first == normalisedName) return &entry.second;
    }
    return nullptr;
}

std::vector<std::string>& HeaderTable::Values(std::string_view name) {
    std::string normalised = NormaliseName(name);
    for (Entry& entry : m_entries) {
        if (entry.first == normalised) return entry.second;
    }
    // An unknown name gets an entry with no values yet; both callers add one right away.
    return m_entries.emplace_back(std::move(normalised), std::vector<std::string>{}).second;
}

// Earlier values are kept: after adding "a" and then "b" under one name, First gives "a" and Last
// gives "b".
void HeaderTable::Add(std::string_view name, std::string_view value) {
    Values(name).emplace_back(Trim(value));
}

void HeaderTable::Set(std::string_view name, std::string_view value) {
    std::vector<std::string>& values = Values(name);
    // Only the values are dropped; the entry keeps its place in the list.
    values.clear();
    values.emplace_back(Trim(value));
}

// A missing header and one with an empty value both give an empty string, so callers cannot tell
// them apart here.
std::string HeaderTable::First(std::string_view name) const {
    const std::vector<std::string>* values = Find(NormaliseName(name));
    return values != nullptr && !values->empty() ? values->front() : std::string();
}

std::string HeaderTable::Last(std::string_view name) const {
    const std::vector<std::string>* values = Find(NormaliseName(name));
    return values != nullptr && !values->empty() ? values->back() : std::string();
}

// A header with two values gives two lines. Names appear in their lower-case form, and no line
// ending is added.
std::vector<std::string> HeaderTable::Lines() const {
    std::vector<std::string> lines;
    for (const auto& [name, values] : m_entries) {
        for (const std::string& value : values)
            lines.push_back(name + ": " + value);
    }
    return lines;
}

} // namespace HTTP
