// One caller waiting for a backend request: its callbacks (any may be empty) and its request group.
// Needs the facade's server callback types (zv_core).
#pragma once

#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <functional>
#include <string>

namespace ZVServer::Server {

class ProgressDetail {
public:
    std::string status;
    float completion = 0.0f;
    ZVCore::Hashtable partialData;
};

class QueueCallbacks {
public:
    // Never invoked by the queue.
    std::function<void(const ProgressDetail&)> progress;
    // Receives null for raw-URL requests.
    ZVCore::Umbrella::ServerAccess::FinishedCallback finished;
    ZVCore::Umbrella::ServerAccess::ErrorCallback error;
    // Receives a stale cached answer.
    ZVCore::Umbrella::ServerAccess::CacheCallback cache;
    std::string group;
};

} // namespace ZVServer::Server
