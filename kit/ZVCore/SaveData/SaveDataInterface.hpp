// The scene component through which the game hands its save buckets to SaveDataManager. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"

#include <memory>
#include <vector>

namespace ZVCore {

class SaveDataInterface : public eng::Component, public SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override = 0;
};

} // namespace ZVCore
