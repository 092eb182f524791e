/*
 * Turns one settings request into delegate calls: the caller's timeout goes into fresh options,
 * and the error, success and cache callbacks each end in their own delegate method. A null
 * delegate makes every outcome silent.
 */
#include "kit/ZVServer/Requests/GameSettingsServer.hpp"

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/GameSettingsRequest.hpp"

namespace ZVServer::Requests {

GameSettingsServer::GameSettingsServer(IDelegate* del)
    : BaseServer(typeid(GameSettingsServer)), m_delegate(del) {}

void GameSettingsServer::GetGameSettings(std::int32_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The callbacks go in the order error, success, cache; the last two take the same parameter,
    // so only their position tells them apart.
    GameSettingsRequest::RequestGameSettings(
        options, Guard([this](const ZVCore::Hashtable&) {
            if (m_delegate) m_delegate->GetGameSettingsFail();
        }),
        Guard([this](const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
            if (m_delegate) m_delegate->GetGameSettingsSuccess(handler);
        }),
        Guard([this](const std::shared_ptr<Server::ResponseObjectHandler>& handler) {
            if (m_delegate) m_delegate->GetGameSettingsCache(handler);
        }));
}

} // namespace ZVServer::Requests
