// Base of the callback adapters: each adapter binds its own success, cache and failure methods to one
// builder call and forwards the outcome to its manager's delegate. Its request group id names the
// adapter's class and a process-wide instance number. Needs zv_core (type names) and eng_events (reset).
#pragma once

#include "engine/events/StaticRegistry.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace ZVServer::Requests {

class BaseServer {
public:
    virtual ~BaseServer() = default;
    BaseServer(const BaseServer&) = delete;
    BaseServer& operator=(const BaseServer&) = delete;

    [[nodiscard]] const std::string& GetRequestGroup() const noexcept { return m_requestGroupId; }
    // Queued requests run to their end.
    void CancelRequests() {}

protected:
    // `adapterType` is the concrete adapter's class: its qualified name starts the group id.
    explicit BaseServer(const std::type_info& adapterType);

    // The callback, or nothing at all once this adapter is destroyed: answers can outlive their adapter.
    template <class F> [[nodiscard]] auto Guard(F callback) const {
        return [alive = std::weak_ptr<const bool>(m_alive), callback = std::move(callback)](auto&&... args) {
            if (alive.lock()) callback(std::forward<decltype(args)>(args)...);
        };
    }

private:
    static std::int32_t s_instanceId;
    static const eng::ResetHookId s_resetHook;

    std::string m_requestGroupId;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace ZVServer::Requests
