/*
 * Fills the argument table with the shared request arguments, leaving out the optional ones that
 * are unset, so that derived options can add theirs.
 */
#include "kit/ZVServer/Requests/BaseOptions.hpp"

namespace ZVServer::Requests {

void BaseOptions::UpdateArgs(ZVCore::Hashtable& args) const {
    args.Set("limit", limit);
    // Starts out as "new", so a caller that wants no sort argument has to reset it.
    if (sortBy) args.Set("sort_by", *sortBy);
    if (hitsSize >= 0) args.Set("hits_size", hitsSize);
    if (orderSize >= 0) args.Set("order_size", orderSize);
    if (queryText) args.Set("query_text", *queryText);
    if (filterBy) args.Set("filter_by", *filterBy);
}

} // namespace ZVServer::Requests
