// The analytics event of a wallet change. Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"

#include <cstdint>
#include <string_view>

namespace ZVAnalytics::Analytics {

// Packs one wallet change into a named event entirely in its constructor, copying the text
// arguments into strings of its own. The context is left out when empty, while the other four
// parameters are set even when their text is empty or their number is zero.
class BankTransactionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "bank_transaction";

    BankTransactionSchema(std::string_view eventType, std::int32_t money, std::int64_t total,
                          std::string_view context, std::string_view rewardType)
        : ClosedSchema(EVENT_NAME) {
        SetParameter("game_currency_type", std::string(eventType));
        SetParameter("app_action_value", money);
        SetParameter("game_currency_balance", total);
        SetParameter("app_action_context", std::string(rewardType));
        if (!context.empty()) SetParameter("game_currency_context", std::string(context));
    }
};

} // namespace ZVAnalytics::Analytics
