// The game's save data: the gameplay kit's bucket, then the game's two buckets with every key. Needs the
// kit's save data and the gameplay kit's state.
#pragma once

#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"
#include "kit/ZVGameplay/State/BucketGameplaySubmodule.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// Passing itself to the base template lets the base reach the two constants below at compile time.
class BucketGameplay final : public ZVCore::KitBucket<BucketGameplay> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_GAMEPLAY";
    // The array length is deduced from the entries, so adding a key needs no count. Each entry is
    // wrapped because bare literals would deduce an array of const char* instead.
    static constexpr std::array DATA_KEYS{
        std::string_view("formation_ftue_seen"),  std::string_view("formation_used"),
        std::string_view("upgrade_zoom_in"),      std::string_view("environment_castle_seen"),
        std::string_view("total_stage_progress"), std::string_view("num_rewarded_units"),
        std::string_view("audio_toggle_set"),
    };
};

class BucketUpgrades final : public ZVCore::KitBucket<BucketUpgrades> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_UPGRADES";
    // The views point at string literals, which live for the whole program, so they cannot dangle.
    static constexpr std::array DATA_KEYS{
        std::string_view("upgrade_level"),       std::string_view("weapon_type"),
        std::string_view("formation_type"),      std::string_view("current_weapon_count"),
        std::string_view("time_bank"),           std::string_view("army_weapons"),
        std::string_view("unlocked_formations"), std::string_view("formation_index"),
    };
};

class ProjectSaveDataInterface final : public ZVCore::SaveDataInterface {
public:
    // Appends the kit's bucket and then the game's two without clearing, so a second call on the
    // same list would add three more. The list owns them.
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZVCore::BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<ZVGameplay::BucketGameplaySubmodule>());
        buckets.push_back(std::make_unique<BucketGameplay>());
        buckets.push_back(std::make_unique<BucketUpgrades>());
    }
};
