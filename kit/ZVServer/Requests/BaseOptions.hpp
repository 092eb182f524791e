// The arguments every backend request shares (paging, sorting, filtering) and how long a cached answer
// stays fresh. Each service derives its own options for the rest. Needs zv_core (Value).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVServer::Requests {

class BaseOptions {
public:
    static constexpr std::int32_t DEFAULT_LIMIT = 1000;
    static constexpr const char* DEFAULT_SORT_BY = "new";

    BaseOptions() = default;
    virtual ~BaseOptions() = default;
    BaseOptions(const BaseOptions&) = default;
    BaseOptions& operator=(const BaseOptions&) = default;

    // Always sent.
    std::int32_t limit = DEFAULT_LIMIT;
    // Sent when 0 or more.
    std::int32_t hitsSize = -1;
    std::int32_t orderSize = -1;
    // Each sent when set.
    std::optional<std::string> sortBy = DEFAULT_SORT_BY;
    std::optional<std::string> filterBy;
    std::optional<std::string> queryText;
    // Age below which a cached answer is fresh, ms.
    std::int32_t cacheTimeOut = 0;
    // Passed with the request; none means no group.
    std::optional<std::string> requestGroupId;
    bool ditchRequestIfCanceled = false;

    // Adds "limit", "sort_by", "hits_size", "order_size", "query_text", "filter_by" (in that order, each
    // under its condition). Overrides call this first, then add their own.
    virtual void UpdateArgs(ZVCore::Hashtable& args) const;
};

} // namespace ZVServer::Requests
