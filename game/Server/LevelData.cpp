/*
 * Ties the string keys of the level records to their C++ members, and four of the record types to
 * their type tags. Each AddMappings runs the base version first and then adds its own fields. A
 * level maps a list of chunks and a chunk a list of units, so the stages and their enemies are
 * nested inside the level record.
 */
#include "game/Server/LevelData.hpp"

#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

namespace GameRequests {

void Unit::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("unit_template_id", &Unit::unit_template_id);
    AddMapping("strength", &Unit::strength);
    AddMapping("health", &Unit::health);
    // Both weapon ids are optional members, so a slot with no id stays distinct from one holding
    // an empty string.
    AddMapping("slot_1_weapon_id", &Unit::slot_1_weapon_id);
    AddMapping("slot_2_weapon_id", &Unit::slot_2_weapon_id);
}

void Chunk::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("units", &Chunk::units);
}

void Level::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("level_number", &Level::level_number);
    AddMapping("category_id", &Level::category_id);
    AddMapping("client_id", &Level::client_id);
    AddMapping("level_type", &Level::level_type);
    AddMapping("name", &Level::name);
    AddMapping("unit_theme_prefab_id", &Level::unit_theme_prefab_id);
    AddMapping("background_theme_prefab_id", &Level::background_theme_prefab_id);
    AddMapping("chunks", &Level::chunks);
    AddMapping("unique_id", &Level::unique_id);
}

void UnitTemplate::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("unique_id", &UnitTemplate::unique_id);
    AddMapping("prefab_id", &UnitTemplate::prefab_id);
    AddMapping("name", &UnitTemplate::name);
    AddMapping("slot_1_allowed_weapon_ids", &UnitTemplate::slot_1_allowed_weapon_ids);
    AddMapping("slot_2_allowed_weapon_ids", &UnitTemplate::slot_2_allowed_weapon_ids);
}

void WeaponTemplate::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("unique_id", &WeaponTemplate::unique_id);
    AddMapping("prefab_id", &WeaponTemplate::prefab_id);
    AddMapping("name", &WeaponTemplate::name);
    AddMapping("slots_required", &WeaponTemplate::slots_required);
}

// Key and member are spelled differently here; the list sets the play order that OrderLevels
// follows.
void LevelOrder::AddMappings() {
    ServerObjectDocument::AddMappings();
    AddMapping("ordered_level_ids", &LevelOrder::orderedLevelIDs);
}

// Unit and Chunk get no tag, since they are reached through their level's lists and not looked up
// as records of their own.
void RegisterLevelDataTypes() {
    using ZVServer::Server::ServerObjectFactory;
    ServerObjectFactory::RegisterType<Level>(LEVEL_TAG);
    ServerObjectFactory::RegisterType<LevelOrder>(LEVEL_ORDER_TAG);
    ServerObjectFactory::RegisterType<WeaponTemplate>(WEAPON_TEMPLATE_TAG);
    ServerObjectFactory::RegisterType<UnitTemplate>(UNIT_TEMPLATE_TAG);
}

} // namespace GameRequests
