// The analytics event of a logged currency change. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

// Builds the parameters of one currency event in its constructor, which passes change and balance
// on as given, without checking one against the other.
class CurrencyTransactionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "currency_transaction";

    enum class CurrencyType : std::int32_t { SOFT = 0, HARD = 1 };

    CurrencyTransactionSchema(CurrencyType type, std::string_view currencyCode, std::int64_t change,
                              std::int64_t newBalance, std::string_view description)
        : ClosedSchema(EVENT_NAME) {
        SetParameter("game_currency_type", CurrencyTypeText(type, currencyCode));
        SetParameter("game_currency_adjustment", change);
        SetParameter("game_currency_balance", newBalance);
        // An empty description leaves the parameter out altogether instead of sending an empty
        // text.
        if (!description.empty()) SetParameter("game_currency_context", std::string(description));
    }

    // The code matters for soft currency only: SOFT with "coin" gives "soft_currency_coin", SOFT
    // without a code gives "soft_currency", and HARD gives "hard_currency" whatever the code is.
    [[nodiscard]] static std::string CurrencyTypeText(CurrencyType type, std::string_view currencyCode) {
        if (type == CurrencyType::HARD) return "hard_currency";
        return currencyCode.empty() ? std::string("soft_currency")
                                    : "soft_currency_" + std::string(currencyCode);
    }
};

} // namespace ZVAnalytics::Analytics
