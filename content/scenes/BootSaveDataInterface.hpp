// The boot scene's save-data configuration. The game adds no buckets of its own yet; its save-data
// interface takes this one's place when its buckets exist. Needs the kit's save data.
#pragma once

#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"

#include <memory>
#include <vector>

namespace content {

class BootSaveDataInterface final : public ZVCore::SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZVCore::BucketBase>>& /*buckets*/) override {}
};

} // namespace content
