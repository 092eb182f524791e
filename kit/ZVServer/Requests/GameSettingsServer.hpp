// Callback adapter of the settings request: the settings manager asks for the document and hears the
// answer, a stale cached answer or a failure through its delegate. Needs the request builders.
#pragma once

#include "kit/ZVServer/Requests/BaseServer.hpp"

#include <cstdint>
#include <memory>

namespace ZVServer::Server {
class ResponseObjectHandler;
}

namespace ZVServer::Requests {

class GameSettingsServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void
        GetGameSettingsSuccess(const std::shared_ptr<Server::ResponseObjectHandler>& handler) = 0;
        virtual void GetGameSettingsCache(const std::shared_ptr<Server::ResponseObjectHandler>& handler) = 0;
        // The error table is not passed on.
        virtual void GetGameSettingsFail() = 0;
    };

    // The delegate must outlive this adapter (its owner holds both).
    explicit GameSettingsServer(IDelegate* del);

    void GetGameSettings(std::int32_t cacheTimeout);

private:
    IDelegate* m_delegate;
};

} // namespace ZVServer::Requests
