// An analytics event that is sent as soon as it is added. Needs BaseSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
class ClosedSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;
};

} // namespace ZVAnalytics::Analytics
