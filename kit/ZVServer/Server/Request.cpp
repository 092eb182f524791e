/*
 * Converts a request's arguments, creation time and URL to a table or JSON text and reads them
 * back from a table; argsString takes no part either way.
 */
#include "kit/ZVServer/Server/Request.hpp"

#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

namespace ZVServer::Server {

RequestData::RequestData() : time(ZVCore::TimeUtils::GetEpochTimeMills()) {}

ZVCore::Hashtable RequestData::GenerateHashTable() const {
    ZVCore::Hashtable table;
    table.Set("args", args);
    table.Set("time", time);
    table.Set("uri", uri);
    return table;
}

std::optional<std::string> RequestData::GetJson() const {
    return JSON::JsonEncode(GenerateHashTable());
}

void RequestData::FromHashtable(const ZVCore::Hashtable& table) {
    if (const ZVCore::Hashtable* read = table.GetHashtable("args")) args = *read;
    if (const ZVCore::Value* read = table.Find("time"))
        if (auto cast = Requests::ServerObjectBase::TryToCastLong(*read)) time = *cast;
    // Unlike args and time, which keep their old values, uri is overwritten here, becoming empty
    // when the member is missing or not text.
    const ZVCore::Value* readUri = table.Find("uri");
    uri = readUri && readUri->IsString() ? *readUri->AsString() : std::string();
}

} // namespace ZVServer::Server
