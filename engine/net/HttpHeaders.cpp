/*
 * Keeps header fields in a plain vector in the order they were added. Lookups are linear scans
 * that share NamesEqual, so names match whatever their ASCII case.
 */
#include "engine/net/HttpHeaders.hpp"

#include <algorithm>

namespace eng::net {

namespace {

// Changes only A to Z, so the result does not depend on the locale.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool HttpHeaders::NamesEqual(std::string_view a, std::string_view b) {
    // Comparing sizes first keeps std::equal from reading past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
    m_entries.push_back({std::string(name), std::string(value)});
}

void HttpHeaders::Set(std::string_view name, std::string_view value) {
    // Drops all earlier values, so the new one goes to the end of the list.
    Remove(name);
    Add(name, value);
}

void HttpHeaders::Remove(std::string_view name) {
    std::erase_if(m_entries, [&](const HttpHeader& h) { return NamesEqual(h.name, name); });
}

bool HttpHeaders::Has(std::string_view name) const {
    return Find(name).has_value();
}

std::optional<std::string_view> HttpHeaders::Find(std::string_view name) const {
    for (const HttpHeader& h : m_entries) {
        // The view points into the stored entry and holds only until the list changes.
        if (NamesEqual(h.name, name)) return std::string_view(h.value);
    }
    return std::nullopt;
}

std::vector<std::string_view> HttpHeaders::FindAll(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const HttpHeader& h : m_entries) {
        if (NamesEqual(h.name, name)) values.emplace_back(h.value);
    }
    return values;
}

} // namespace eng::net
