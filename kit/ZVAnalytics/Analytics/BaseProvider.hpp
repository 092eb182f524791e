// What the analytics manager hands every event to. Needs the core's event base class.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

namespace ZVAnalytics::Analytics {

class BaseProvider {
public:
    virtual ~BaseProvider() = default;

    virtual void StartSession() = 0;
    virtual void FlushSession() = 0;
    virtual void LogEventInternal(BaseSchema& schema) = 0;
    // While true the app is pausing or quitting.
    virtual void AppSuspendHasBegun(bool /*suspend*/) {}

    void LogEvent(BaseSchema& schema) { LogEventInternal(schema); }
};

} // namespace ZVAnalytics::Analytics
