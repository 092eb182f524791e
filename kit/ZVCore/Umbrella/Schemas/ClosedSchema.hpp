// An analytics event that is built and posted at once. Needs BaseSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

namespace ZVAnalytics::Analytics {

class ClosedSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;
};

} // namespace ZVAnalytics::Analytics
