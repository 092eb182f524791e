#include "kit/ZVCore/Web/WebResourcesManager.hpp"

namespace ZVCore {

void WebResourcesManager::Initialise() {
    LoadListFromDisk();
}

void WebResourcesManager::LoadListFromDisk() {}

void WebResourcesManager::CacheResource(std::string_view /*url*/, std::string_view resourceId,
                                        IDelegate* del) {
    if (del) del->GetWebResourceCacheFinished(std::string(resourceId), false);
}

bool WebResourcesManager::IsResourceCached(std::string_view /*url*/, bool /*updateTimeStamp*/) const {
    return false;
}

std::optional<std::string> WebResourcesManager::GetCachedResource(std::string_view /*url*/) const {
    return std::nullopt;
}

} // namespace ZVCore
