// An ordered list of HTTP header fields: names may repeat, lookups ignore ASCII case.
// Plain value type; no dependencies.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

struct HttpHeader {
    std::string name;
    std::string value;
};

class HttpHeaders {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<HttpHeader> headers) : m_entries(headers) {}

    // Appends a value; earlier values of the same name stay.
    void Add(std::string_view name, std::string_view value);
    // Leaves this value as the only one of the name.
    void Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    void Clear() { m_entries.clear(); }

    [[nodiscard]] bool Has(std::string_view name) const;
    // First value of the name.
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view name) const;
    // Every value of the name, in arrival order.
    [[nodiscard]] std::vector<std::string_view> FindAll(std::string_view name) const;

    [[nodiscard]] const std::vector<HttpHeader>& Entries() const { return m_entries; }
    [[nodiscard]] bool Empty() const { return m_entries.empty(); }
    [[nodiscard]] std::size_t Size() const { return m_entries.size(); }

    [[nodiscard]] static bool NamesEqual(std::string_view a, std::string_view b);

private:
    std::vector<HttpHeader> m_entries;
};

} // namespace eng::net
