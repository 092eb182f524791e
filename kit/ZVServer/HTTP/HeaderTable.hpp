// Header fields of a web request or response: names lower-cased and trimmed, values trimmed, each name
// with its list of values, names kept in the order they were first used. Standard library only.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace HTTP {

class HeaderTable {
public:
    using Entry = std::pair<std::string, std::vector<std::string>>;

    // Appends the value to the name's list (a name may carry several values).
    void Add(std::string_view name, std::string_view value);
    // The name's list afterwards holds only this value.
    void Set(std::string_view name, std::string_view value);

    // First or last value of the name, or "" when it has none.
    [[nodiscard]] std::string First(std::string_view name) const;
    [[nodiscard]] std::string Last(std::string_view name) const;
    // The name's list; an absent name gets an empty list, stored. The reference stays valid while the
    // table lives.
    std::vector<std::string>& Values(std::string_view name);
    // "name: value", one per value, name by name.
    [[nodiscard]] std::vector<std::string> Lines() const;

    [[nodiscard]] const std::deque<Entry>& Entries() const noexcept { return m_entries; }

    // ASCII lower case (never the process locale), surrounding blanks removed.
    [[nodiscard]] static std::string NormaliseName(std::string_view name);
    [[nodiscard]] static std::string_view Trim(std::string_view text);

private:
    [[nodiscard]] const std::vector<std::string>* Find(std::string_view normalisedName) const;

    std::deque<Entry> m_entries;
};

} // namespace HTTP
