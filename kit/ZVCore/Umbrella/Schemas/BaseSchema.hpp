// One analytics event: its name and its parameter table. It sits in the core because modules below the
// analytics area build events too. Needs the kit's Value (kit/ZVCore/Utils/Value.hpp).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
class BaseSchema {
public:
    explicit BaseSchema(std::string eventName) : m_eventName(std::move(eventName)) {}
    virtual ~BaseSchema() = default;

    [[nodiscard]] const std::string& GetEventName() const noexcept { return m_eventName; }
    [[nodiscard]] const ZVCore::Hashtable& GetParameters() const noexcept { return m_parameters; }
    void SetParameter(std::string key, ZVCore::Value value) {
        m_parameters.Set(std::move(key), std::move(value));
    }
    // The text under `key`, or empty when it is missing or not a text.
    [[nodiscard]] std::string GetTextParameter(std::string_view key) const;

private:
    std::string m_eventName;
    ZVCore::Hashtable m_parameters;
};

} // namespace ZVAnalytics::Analytics
