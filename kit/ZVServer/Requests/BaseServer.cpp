/*
 * Builds each adapter's group id from its class name and one counter shared by all adapter
 * classes.
 */
#include "kit/ZVServer/Requests/BaseServer.hpp"

#include "kit/ZVCore/Base/TypeName.hpp"

#include <string>

namespace ZVServer::Requests {

std::int32_t BaseServer::s_instanceId = 0;
const eng::ResetHookId BaseServer::s_resetHook =
    eng::StaticRegistry::Register("ZVServer.Requests.BaseServer", [] { s_instanceId = 0; });

BaseServer::BaseServer(const std::type_info& adapterType)
    : m_requestGroupId(ZVCore::DemangledTypeName(adapterType) + std::to_string(s_instanceId)) {
    // The initializer above has already read the counter, so the first adapter gets suffix 0 and
    // the next 1, whatever their classes.
    ++s_instanceId;
}

} // namespace ZVServer::Requests
