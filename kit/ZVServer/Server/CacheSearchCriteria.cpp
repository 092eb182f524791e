/*
 * Tests cached records against a class and field texts, and converts the class to and from its tag
 * so that a search can be saved.
 */
#include "kit/ZVServer/Server/CacheSearchCriteria.hpp"

#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

namespace ZVServer::Server {

bool CacheSearchCriteria::MatchesType(const Requests::ServerObjectBase& object) const {
    if (!type) return false;
    if (m_isInstance != nullptr) return m_isInstance(object);
    return std::type_index(typeid(object)) == *type;
}

bool CacheSearchCriteria::Matches(Requests::ServerObjectBase& object) const {
    if (!MatchesType(object)) return false;
    for (const auto& [key, expected] : fieldData) {
        // With no fields the type alone decides. Only texts can match: a number 5 does not equal
        // an expected "5".
        const ZVCore::Value value = object.GetMappedValue(key);
        const std::string* text = value.AsString();
        if (text == nullptr || *text != expected) return false;
    }
    return true;
}

std::string CacheSearchCriteria::TypeTag() const {
    if (!type) return {};
    return ServerObjectFactory::GetObjectType(*type).value_or(std::string());
}

void CacheSearchCriteria::RestoreType(const std::string& typeTag) {
    // Cleared first, so an unknown tag leaves no type and the criteria match nothing.
    type.reset();
    m_isInstance = nullptr;
    if (auto found = ServerObjectFactory::FindType(typeTag)) {
        type = found->type;
        m_isInstance = found->isInstance;
    }
}

} // namespace ZVServer::Server
