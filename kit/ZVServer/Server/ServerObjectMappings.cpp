/*
 * Stores one ordered key table per record class and finds entries by scanning that table. A class
 * first gets its table from CreateNewType, then its keys from AddMapping, which ignores keys for a
 * class without a table. The remaining methods only read, and GetValue and GetUploadable share
 * FindEntry. The reset hook drops the tables, so pointers from GetTable and GetValue must not be
 * kept across a reset.
 */
#include "kit/ZVServer/Server/ServerObjectMappings.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <algorithm>
#include <unordered_map>

namespace ZVServer::Server {
namespace {

using Tables = std::unordered_map<std::type_index, std::vector<ServerObjectMappings::KeyEntry>>;

// Node-based, so a table stays put while other classes add theirs.
Tables& AllTables() {
    static Tables tables;
    static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ZVServer.ServerObjectMappings", [] { tables.clear(); });
    (void)hook;
    return tables;
}

// The pointer leads into the class's vector, so it holds only until the next key is added to that
// same class.
const ServerObjectMappings::KeyEntry* FindEntry(std::type_index type, std::string_view serverKey) {
    const std::vector<ServerObjectMappings::KeyEntry>* table = ServerObjectMappings::GetTable(type);
    if (table == nullptr) return nullptr;
    const auto found =
        std::find_if(table->begin(), table->end(),
                     [&](const ServerObjectMappings::KeyEntry& entry) { return entry.first == serverKey; });
    return found == table->end() ? nullptr : &*found;
}

} // namespace

// An existing table is left untouched and gives false, which tells the caller that the keys need
// no second registration.
bool ServerObjectMappings::CreateNewType(std::type_index type) {
    return AllTables().try_emplace(type).second;
}

void ServerObjectMappings::AddMapping(std::type_index type, std::string serverKey,
                                      std::shared_ptr<const MappedField> field, bool uploadable) {
    if (!field) return;
    Tables& tables = AllTables();
    const auto table = tables.find(type);
    if (table != tables.end() && FindEntry(type, serverKey) == nullptr)
        table->second.emplace_back(std::move(serverKey), MapObject{field, uploadable});
    // Comes last because a nested class may add its own table, and a rehash of the map would
    // invalidate the iterator used above. It also runs when the key was a duplicate or the class
    // has no table. The field was copied into the entry, not moved, because it is still needed
    // here.
    field->PrepareNestedType();
}

const MappedField* ServerObjectMappings::GetValue(std::type_index type, std::string_view serverKey) {
    const KeyEntry* entry = FindEntry(type, serverKey);
    return entry ? entry->second.field.get() : nullptr;
}

bool ServerObjectMappings::GetUploadable(std::type_index type, std::string_view serverKey) {
    const KeyEntry* entry = FindEntry(type, serverKey);
    return entry != nullptr && entry->second.uploadable;
}

std::optional<std::vector<std::string>> ServerObjectMappings::GetKeys(std::type_index type) {
    const std::vector<KeyEntry>* table = GetTable(type);
    if (table == nullptr) return std::nullopt;
    // A class with a table but no keys gives an empty list, which differs from the nullopt of a
    // class without a table.
    std::vector<std::string> keys;
    keys.reserve(table->size());
    for (const KeyEntry& entry : *table)
        keys.push_back(entry.first);
    return keys;
}

const std::vector<ServerObjectMappings::KeyEntry>* ServerObjectMappings::GetTable(std::type_index type) {
    Tables& tables = AllTables();
    const auto found = tables.find(type);
    return found == tables.end() ? nullptr : &found->second;
}

} // namespace ZVServer::Server
