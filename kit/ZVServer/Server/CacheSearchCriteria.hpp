// A search of the offline cache: records of a class (or derived from it) whose mapped keys hold given
// texts. Needs the record model and the tag registry (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace ZVServer::Server {

class CacheSearchCriteria {
public:
    CacheSearchCriteria() = default;

    template <std::derived_from<Requests::ServerObjectBase> T> [[nodiscard]] static CacheSearchCriteria Of() {
        CacheSearchCriteria criteria;
        criteria.type = typeid(T);
        criteria.m_isInstance = [](const Requests::ServerObjectBase& object) {
            return dynamic_cast<const T*>(&object) != nullptr;
        };
        return criteria;
    }

    // None matches nothing.
    std::optional<std::type_index> type;
    // JSON key -> the text its value must equal.
    std::map<std::string, std::string> fieldData;
    // The results also join an answer that already has hits.
    bool includeInServerResponse = false;

    // Of the class or derived from it (exactly the class when the criteria were not made by Of<T>()).
    [[nodiscard]] bool MatchesType(const Requests::ServerObjectBase& object) const;
    // Type and every field text match.
    [[nodiscard]] bool Matches(Requests::ServerObjectBase& object) const;

    // Saved with a request: the class goes by its type tag; an untagged class cannot be restored and then
    // matches nothing.
    template <class V> void Fields(V& visitor) {
        std::string typeTag;
        if constexpr (!V::LOADING) typeTag = TypeTag();
        visitor("type", typeTag);
        visitor("fieldData", fieldData);
        visitor("includeInServerResponse", includeInServerResponse);
        if constexpr (V::LOADING)
            if (!visitor.Failed()) RestoreType(typeTag);
    }

private:
    [[nodiscard]] std::string TypeTag() const;
    void RestoreType(const std::string& typeTag);

    bool (*m_isInstance)(const Requests::ServerObjectBase&) = nullptr;
};

} // namespace ZVServer::Server
