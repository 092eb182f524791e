// One analytics event: its name and its table of typed parameters, filled with the common parameters when
// it is made. It sits in the core because modules below the analytics area build events too. Needs the
// parameter catalogue and the kit's Value; the common parameters read the core and server facade areas.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/AnalyticParameterTypes.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ZVAnalytics::Analytics {

// The session ids every event carries. The analytics manager sets them; others only read them.
struct AnalyticsSessionIds {
    // The game session id ("" until the analytics manager made one).
    static std::string gameSessionId;
    // The engine's own analytics session id as decimal text.
    static std::string engineSessionId;
};

class BaseSchema {
public:
    static constexpr std::string_view ZORVEL_SDK_VERSION = "6.0.6";
    static constexpr std::string_view GAME_ID = "dravolk";
    // Longer texts are not stored: one oversized value must not swell every batch and page.
    static constexpr std::size_t MAX_TEXT_BYTES = 16384;

    // Fills the common parameters.
    explicit BaseSchema(std::string eventName);
    virtual ~BaseSchema() = default;
    BaseSchema(const BaseSchema&) = default;
    BaseSchema& operator=(const BaseSchema&) = default;

    [[nodiscard]] const std::string& EventName() const noexcept { return m_eventName; }
    [[nodiscard]] const std::string& GetEventName() const noexcept { return m_eventName; }

    // The typing rule: a null value is ignored; a value is stored under P's key only when its type is
    // exactly P's (an int for a long parameter is dropped), a text only up to MAX_TEXT_BYTES, a float or
    // double only when finite. A stored value is replaced.
    template <BaseParameterType P> void SetDictValue(const ZVCore::Value& value) {
        Store(P::Name(), P::Type(), value);
    }
    template <BaseParameterType P, class V>
    requires(!std::same_as<std::remove_cvref_t<V>, ZVCore::Value> &&
             std::constructible_from<ZVCore::Value, V>) void SetDictValue(V&& value) {
        Store(P::Name(), P::Type(), ZVCore::Value(std::forward<V>(value)));
    }
    template <BaseParameterType P, class V> void SetDictValue(const std::optional<V>& value) {
        if (value) SetDictValue<P>(*value);
    }
    // Only a text that is neither missing nor empty.
    template <BaseParameterType P> void SetTextIfSet(const std::optional<std::string>& text) {
        if (text && !text->empty()) SetDictValue<P>(*text);
    }

    // The value under P when V is P's type and it is held; else V's default.
    template <BaseParameterType P, class V> [[nodiscard]] V GetDictValue() const {
        if constexpr (!std::same_as<V, typename P::ValueType>) {
            return V{};
        } else {
            const ZVCore::Value* value = m_dataDict.Find(P::Name());
            if (!value || value->Kind() != P::Type()) return V{};
            if constexpr (std::same_as<V, std::string>)
                return value->ToString();
            else if constexpr (std::same_as<V, bool>)
                return value->ToBool();
            else if constexpr (std::same_as<V, std::int32_t>)
                return value->ToInt();
            else if constexpr (std::same_as<V, std::int64_t>)
                return value->ToLong();
            else if constexpr (std::same_as<V, float>)
                return value->ToFloat();
            else
                return value->ToDouble();
        }
    }

    // A value by its key; a catalogued key keeps its type (the typing rule), any other key takes a
    // scalar. For free-form parameters such as the generic ones.
    void SetParameter(std::string_view key, const ZVCore::Value& value);

    // The table as it stands, without the values added at reading.
    [[nodiscard]] const ZVCore::Hashtable& GetParameters() const noexcept { return m_dataDict; }
    // The text under `key`, or empty when it is missing or not a text.
    [[nodiscard]] std::string GetTextParameter(std::string_view key) const;

    // The values refreshed every time the table is read for a provider.
    virtual void ApplySpecialParams();
    // ApplySpecialParams, then a copy of the table.
    [[nodiscard]] ZVCore::Hashtable GetDataHastable();
    // ApplySpecialParams, then the table itself.
    [[nodiscard]] const ZVCore::Hashtable& GetDataDictionary();

protected:
    void SetEventName(std::string eventName) { m_eventName = std::move(eventName); }

private:
    void Store(std::string_view key, ZVCore::ValueKind kind, const ZVCore::Value& value);
    void FillCommonParameters();

    std::string m_eventName;
    ZVCore::Hashtable m_dataDict;
};

} // namespace ZVAnalytics::Analytics
