/*
 * Turns the JSON text of a level answer into a LevelDataSet. The text is decoded and must hold a
 * "hits" table; levels are gathered from there by id, while the play order and the templates come
 * from "helper_objects". Only then are the levels put in sequence, because the order record names
 * them by id. LoadLevelDataAsset feeds the same reader from a resource.
 */
#include "game/Server/LevelDataFile.hpp"

#include "engine/scenes/Resources.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <map>
#include <memory>

namespace {

template <class T> std::shared_ptr<T> Parse(const ZVCore::Hashtable& table) {
    auto record = std::make_shared<T>();
    record->ParseResponse(table, true);
    return record;
}

} // namespace

// Only missing or malformed "hits" make the read fail. An absent "helper_objects" still gives a
// set, just an empty one.
std::optional<LevelDataSet> ReadLevelDataFile(std::string_view resourcesJson, std::string* error) {
    bool decoded = false;
    const ZVCore::Value root = ZVServer::Server::JSON::JsonDecode(resourcesJson, decoded);
    const ZVCore::Hashtable* resources = decoded ? root.AsHashtable() : nullptr;
    const ZVCore::Value* hitsValue = resources ? resources->Find("hits") : nullptr;
    const ZVCore::Hashtable* hits = hitsValue ? hitsValue->AsHashtable() : nullptr;
    if (!hits) {
        if (error) *error = "level data is not an object with \"hits\"";
        return std::nullopt;
    }
    // Keyed by the hit's own key in the table, which is what the order list refers to; hits of
    // another object type are left out.
    std::map<std::string, std::shared_ptr<GameRequests::Level>, std::less<>> levels;
    for (const auto& [id, value] : *hits)
        if (const ZVCore::Hashtable* table = value.AsHashtable();
            table && table->GetString("object_type") == GameRequests::LEVEL_TAG)
            levels.emplace(id, Parse<GameRequests::Level>(*table));

    LevelDataSet set;
    std::shared_ptr<GameRequests::LevelOrder> order;
    if (const ZVCore::Value* helpers = resources->Find("helper_objects"))
        if (const ZVCore::Hashtable* table = helpers->AsHashtable())
            for (const auto& [id, value] : *table) {
                const ZVCore::Hashtable* record = value.AsHashtable();
                if (!record) continue;
                const std::string type = record->GetString("object_type");
                // The first order record found wins, and later ones are ignored.
                if (type == GameRequests::LEVEL_ORDER_TAG && !order) {
                    order = Parse<GameRequests::LevelOrder>(*record);
                } else if (type == GameRequests::UNIT_TEMPLATE_TAG) {
                    set.units.push_back({Parse<GameRequests::UnitTemplate>(*record)});
                } else if (type == GameRequests::WEAPON_TEMPLATE_TAG) {
                    set.weapons.push_back({Parse<GameRequests::WeaponTemplate>(*record)});
                }
            }
    // Without an order record the level list stays empty, though the templates are still returned.
    if (order) {
        // The bound counts hits of every type. With 3 hits and 5 ordered ids, only the first 3 ids
        // are looked up, and if one of those is unknown the result has 2 levels.
        set.levels = OrderLevels(hits->Count(), order->orderedLevelIDs, [&](const std::string& id) {
            auto it = levels.find(id);
            return it == levels.end() ? nullptr : it->second;
        });
    }
    return set;
}

std::optional<LevelDataSet> LoadLevelDataAsset(std::string_view path, std::string* error) {
    const std::optional<std::string> text = eng::Resources::LoadText(path);
    if (!text) {
        if (error) *error = "no level data at " + std::string(path);
        return std::nullopt;
    }
    return ReadLevelDataFile(*text, error);
}
