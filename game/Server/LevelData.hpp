// The level data documents of "dravolk/levels": a level with its stages (chunks) and their enemy units,
// the unit and weapon templates the units name, and the play order of the levels; and the data-asset
// wrappers the scene's offline copies use. Needs the server record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameRequests {

class Unit : public ZVServer::Requests::ServerObjectDocument {
public:
    std::string unit_template_id;
    float strength = 0.0f;
    float health = 0.0f;
    std::optional<std::string> slot_1_weapon_id;
    std::optional<std::string> slot_2_weapon_id;

    void AddMappings() override;
};

class Chunk : public ZVServer::Requests::ServerObjectDocument {
public:
    std::vector<std::shared_ptr<Unit>> units;

    void AddMappings() override;
};

class Level : public ZVServer::Requests::ServerObjectDocument {
public:
    std::int32_t level_number = 0;
    std::string category_id;
    std::string client_id;
    std::string level_type;
    std::string name;
    std::string unit_theme_prefab_id;
    std::string background_theme_prefab_id;
    // One entry per stage, in stage order.
    std::vector<std::shared_ptr<Chunk>> chunks;
    std::string unique_id;

    void AddMappings() override;
};

class UnitTemplate : public ZVServer::Requests::ServerObjectDocument {
public:
    std::string unique_id;
    std::string prefab_id;
    std::string name;
    std::string slot_1_allowed_weapon_ids;
    std::string slot_2_allowed_weapon_ids;

    void AddMappings() override;
};

class WeaponTemplate : public ZVServer::Requests::ServerObjectDocument {
public:
    std::string unique_id;
    std::string prefab_id;
    std::string name;
    // 2 marks a two-handed weapon.
    std::int32_t slots_required = 1;

    void AddMappings() override;
};

class LevelOrder : public ZVServer::Requests::ServerObjectDocument {
public:
    std::vector<std::string> orderedLevelIDs;

    void AddMappings() override;
};

// Type tags, registered by the game's server interface in this order.
inline constexpr const char* LEVEL_TAG = "dravolk_level";
inline constexpr const char* LEVEL_ORDER_TAG = "level_order";
inline constexpr const char* WEAPON_TEMPLATE_TAG = "dravolk_weapon";
inline constexpr const char* UNIT_TEMPLATE_TAG = "dravolk_unit_template";

void RegisterLevelDataTypes();

} // namespace GameRequests

// The offline copies' data assets.
struct LevelScriptable {
    std::shared_ptr<GameRequests::Level> level;
};
struct UnitTemplateScriptable {
    std::shared_ptr<GameRequests::UnitTemplate> unit;
};
struct WeaponTemplateScriptable {
    std::shared_ptr<GameRequests::WeaponTemplate> weapon;
};
