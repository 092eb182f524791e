// Glue of the location-data SDK, started from the remote settings. Standard library only for now.
#pragma once

namespace ZVCore {

// Least form: filled in with the location-data SDK glue.
class GeoviaManager {
public:
    GeoviaManager() = default;
};

} // namespace ZVCore
