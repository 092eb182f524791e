// The boot scene's save-data configuration: the gameplay kit's bucket; the game adds no buckets of its
// own yet. Needs the kit's save data and the gameplay kit's state.
#pragma once

#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"
#include "kit/ZVGameplay/State/BucketGameplaySubmodule.hpp"

#include <memory>
#include <vector>

namespace content {

class BootSaveDataInterface final : public ZVCore::SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZVCore::BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<ZVGameplay::BucketGameplaySubmodule>());
    }
};

} // namespace content
