// Files downloaded from the content-delivery host into the persistent data folder, with the saved list
// of what is cached. Standard library only for now.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZVCore {

// Least form: filled in with web resources.
class WebResourcesManager {
public:
    // Implemented by requesters of a download.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) = 0;
    };

    // Reads the saved list of cached resources (same as LoadListFromDisk).
    void Initialise();
    void LoadListFromDisk();

    // Nothing is downloaded yet: the requester hears a failure at once rather than waiting for ever.
    void CacheResource(std::string_view url, std::string_view resourceId, IDelegate* del);
    [[nodiscard]] bool IsResourceCached(std::string_view url, bool updateTimeStamp) const;
    // The local file path of a cached resource.
    [[nodiscard]] std::optional<std::string> GetCachedResource(std::string_view url) const;
};

} // namespace ZVCore
