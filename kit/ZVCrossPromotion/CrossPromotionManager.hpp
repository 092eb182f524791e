// Location-based cross-promotion: asks the backend for the ads of the app's named locations
// ("cross-promotion"), groups them into locations that keep their position and show rules, and caches the
// ads' videos. Needs the cross-promotion requests, the new-player event and the settings document.
#pragma once

#include "kit/ZVCrossPromotion/CrossPromotionCache.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"
#include "kit/ZVServer/Requests/XPromoRequests.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ZVServer::Requests {
class Player;
}

namespace ZVCrossPromotion {

class CrossPromotionManager : public ZVServer::Requests::CrossPromotionServer::IDelegate {
public:
    CrossPromotionManager();
    ~CrossPromotionManager() override;
    CrossPromotionManager(const CrossPromotionManager&) = delete;
    CrossPromotionManager& operator=(const CrossPromotionManager&) = delete;

    void Initialise();
    void HandleNewPlayer(const std::shared_ptr<ZVServer::Requests::Player>& player);

    void GetCrossPromotionSuccess(const ZVServer::Requests::ResponseHandlerPtr& handler) override;
    void GetCrossPromotionCache(const ZVServer::Requests::ResponseHandlerPtr& handler) override;
    void GetCrossPromotionFailed() override {}

    // None for an unknown name: the location is not ready.
    [[nodiscard]] CrossPromotionLocation* GetLocationSettings(const std::string& location);
    [[nodiscard]] bool CanShowCrossPromotionAtLocation(const std::string& location);
    // Seconds the components wait for a download.
    [[nodiscard]] static std::int64_t MaxWaitTime() noexcept { return s_maxWaitTime; }
    [[nodiscard]] CrossPromotionCache& Cache() noexcept { return m_cache; }
    static void ResetMaxWaitTime() noexcept { s_maxWaitTime = 0; }

private:
    void HandleCrossPromotionResponse(const ZVServer::Requests::ResponseHandlerPtr& handler);

    static std::int64_t s_maxWaitTime;

    std::map<std::string, std::unique_ptr<CrossPromotionLocation>> m_locationInfo;
    CrossPromotionCache m_cache;
    std::unique_ptr<ZVServer::Requests::CrossPromotionServer> m_server;
    bool m_subscribed = false;
};

} // namespace ZVCrossPromotion
