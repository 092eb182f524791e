/*
 * Maps the identity keys of a document and settles which of two copies wins. A partial parse fills
 * just those keys, among them the update time IsNewer compares, so a record can be judged before
 * its other keys are parsed.
 */
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <array>
#include <string_view>
#include <typeinfo>

namespace ZVServer::Requests {
namespace {

// Same five keys as AddMappings below; keep both lists in step, or a partial parse misses an
// identity field.
constexpr std::array<std::string_view, 5> IDENTITY_KEYS = {"object_id", "object_type", "deleted_on",
                                                           "created_on", "updated_on"};

} // namespace

bool ServerObjectDocument::IsNewer(const ServerObjectBase* cacheData) const {
    const auto* stored = dynamic_cast<const ServerObjectDocument*>(cacheData);
    if (stored == nullptr) return true;
    if (stored->DisableOverwriteCache()) return false;
    // Equal times keep the stored copy: 1000 against 1000 gives false, 1001 arriving gives true.
    return stored->updatedOn < updatedOn;
}

void ServerObjectDocument::Initialise(std::string generatedID) {
    isTempObject = true;
    objectID = std::move(generatedID);
    // typeid(*this) names the most derived class; without a tag the type stays empty.
    objectType = Server::ServerObjectFactory::GetObjectType(typeid(*this)).value_or(std::string());
}

void ServerObjectDocument::AddMappings() {
    AddMapping("object_id", &ServerObjectDocument::objectID);
    AddMapping("object_type", &ServerObjectDocument::objectType);
    AddMapping("deleted_on", &ServerObjectDocument::deletedOn);
    AddMapping("created_on", &ServerObjectDocument::createdOn);
    AddMapping("updated_on", &ServerObjectDocument::updatedOn);
}

void ServerObjectDocument::ParseResponePartial(const ZVCore::Hashtable& responseData, bool initEmptyArrays) {
    ParseResponseForKeys(responseData, IDENTITY_KEYS, initEmptyArrays);
}

} // namespace ZVServer::Requests
