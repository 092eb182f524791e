// A backend record with an identity (id, type tag, deletion/creation/update times): the unit the offline
// cache stores. Needs the record base (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <string>

namespace ZVServer::Requests {

class ServerObjectDocument : public ServerObjectBase {
public:
    ServerObjectDocument() = default;

    std::string objectID;
    std::string objectType;
    // Epoch milliseconds; 0 when not deleted.
    std::int64_t deletedOn = 0;
    std::int64_t createdOn = 0;
    std::int64_t updatedOn = 0;
    // Made on the client by Initialise, not received. Not mapped.
    bool isTempObject = false;

    // True over no stored record or a plain one; otherwise only a strictly later update wins, unless the
    // stored record refuses to be overwritten.
    [[nodiscard]] bool IsNewer(const ServerObjectBase* cacheData) const override;
    // A client-made record: the given id and the type tag of its class.
    void Initialise(std::string generatedID) override;
    // The identity keys; every document class calls this first.
    void AddMappings() override;
    // Reads only the identity keys.
    void ParseResponePartial(const ZVCore::Hashtable& responseData, bool initEmptyArrays) override;
    [[nodiscard]] std::string GetObjectID() const override { return objectID; }
    [[nodiscard]] virtual bool DisableOverwriteCache() const { return false; }
    // Whether a received record may enter its answer and the cache; one that could only replace a good
    // stored record with garbage says no and the answer goes without it.
    [[nodiscard]] virtual bool IsUsable() { return true; }

    template <class V> void Fields(V& visitor) {
        ServerObjectBase::Fields(visitor);
        visitor("isTempObject", isTempObject);
    }
};

} // namespace ZVServer::Requests
