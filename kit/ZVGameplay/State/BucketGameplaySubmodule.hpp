// The gameplay kit's save bucket "BUCKET_GAMEPLAYSUBMODULE" and its 19 data keys (the game's save-data
// interface creates it). Three constant names differ from their texts; the texts are the stored keys.
// Needs the kit's save buckets.
#pragma once

#include "kit/ZVCore/SaveData/KitBuckets.hpp"

#include <array>
#include <string_view>

namespace ZVGameplay {

// Ties one save bucket's name to the data keys that belong to it, entirely at compile time. Each
// key is a string view over a literal, so it needs no allocation and stays valid for the whole
// run. The class passes itself to its base as a template argument, which lets the base reach these
// constants without virtual calls. A constant can be renamed without touching saved data, while
// changing its text leaves values saved under the old text behind.
class BucketGameplaySubmodule : public ZVCore::KitBucket<BucketGameplaySubmodule> {
public:
    static constexpr std::string_view BUCKET_KEY = "BUCKET_GAMEPLAYSUBMODULE";

    // Legacy values the game core moves over once.
    static constexpr std::string_view SIMPLE_BANK_MONEY = "simple_bank_money";
    static constexpr std::string_view PROGRESS_MANAGER_LEVEL = "progress_manager_level";
    static constexpr std::string_view PROGRESS_MANAGER_STAGE = "progress_manager_stage";
    // Sub-key: the upgrade name.
    static constexpr std::string_view UPGRADE_MANAGER_UPGRADE = "upgrade_manager_upgrade";
    // Epoch seconds.
    static constexpr std::string_view WHILE_AWAY_TIME_STAMP = "while_away_time_stamp";
    static constexpr std::string_view UPGRADE_PURCHASED = "upgrade_purchased";
    // The text ends in cost where the name says count; saved values hang on the text, so it has to
    // stay as it is even if the name changes.
    static constexpr std::string_view UPGRADE_UNAFFORD_COUNT = "upgrade_unafford_cost";
    static constexpr std::string_view UNLOCKED_ITEMS = "unlocked_items";
    static constexpr std::string_view SKIPPED_ITEMS = "skipped_items";
    // Stored without the item suffix that the name carries.
    static constexpr std::string_view CURRENT_COSMETIC_ITEM = "current_cosmetic";
    static constexpr std::string_view PRIZE_BOX_KEYS = "prize_box_keys";
    static constexpr std::string_view PRIZE_BOX_CURRENT_INDEX = "prize_box_current_index";
    // Sub-key: the cosmetic client id.
    static constexpr std::string_view PROGRESS_REWARD_CURRENT_PERCENT = "progress_reward_current_progress";
    static constexpr std::string_view SEEN_COSMETICS = "seen_cosmetics";
    // Sub-key: the earnings type.
    static constexpr std::string_view DOUBLE_BUTTON_IGNORE_COUNT = "double_button_ignore_count";
    static constexpr std::string_view VISITS_TO_PRIZE_BOX_SCREEN = "visits_to_prize_box_screen";
    static constexpr std::string_view COSMETIC_UNLOCK_INDEX = "cosmetic_unlock_index";
    // The text begins with the whole of visits_to_prize_box_screen, so keys have to be compared in
    // full; a prefix match would mix the two up.
    static constexpr std::string_view VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC =
        "visits_to_prize_box_screen_no_cosmetic";
    static constexpr std::string_view UPGRADE_AFFORD_COUNT = "upgrade_afford_cost";

    // The array's length is deduced from the initialisers, so a new key needs no count updated,
    // but it does have to be added here by hand: a constant left out still compiles and is simply
    // absent from DATA_KEYS. The entries must share one type for the deduction to work.
    static constexpr std::array DATA_KEYS{SIMPLE_BANK_MONEY,
                                          PROGRESS_MANAGER_LEVEL,
                                          PROGRESS_MANAGER_STAGE,
                                          UPGRADE_MANAGER_UPGRADE,
                                          WHILE_AWAY_TIME_STAMP,
                                          UPGRADE_PURCHASED,
                                          UPGRADE_UNAFFORD_COUNT,
                                          UNLOCKED_ITEMS,
                                          SKIPPED_ITEMS,
                                          CURRENT_COSMETIC_ITEM,
                                          PRIZE_BOX_KEYS,
                                          PRIZE_BOX_CURRENT_INDEX,
                                          PROGRESS_REWARD_CURRENT_PERCENT,
                                          SEEN_COSMETICS,
                                          DOUBLE_BUTTON_IGNORE_COUNT,
                                          VISITS_TO_PRIZE_BOX_SCREEN,
                                          COSMETIC_UNLOCK_INDEX,
                                          VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC,
                                          UPGRADE_AFFORD_COUNT};
};

} // namespace ZVGameplay
