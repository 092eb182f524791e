// Files downloaded from the content-delivery host into the persistent data folder, with the saved list
// of what is cached. Main thread only; downloads are timed routines on CoroutineHelper. Needs eng_net,
// eng_storage, eng_codec (the list file) and eng_routines.
#pragma once

#include "engine/codec/Record.hpp"
#include "engine/routines/Routine.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCore {

// One cached resource, as kept in the list file.
struct CacheData {
    std::string url;            // the resource address as the caller gave it
    std::int64_t timeStamp = 0; // epoch seconds of the download or of the last use that refreshed it
    std::string format;         // file extension without the full stop

    ENG_RECORD(url, timeStamp, format)
};

class WebResourcesManager {
public:
    // Implemented by requesters of a download.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetWebResourceCacheFinished(const std::string& resourceId, bool succeeded) = 0;
    };

    static constexpr std::int64_t MIN_EXPIRE_TIME_SECONDS = 259200; // 3 days
    // Longest extension kept for a resource file; anything else is dropped from its name.
    static constexpr std::size_t MAX_FORMAT_LENGTH = 8;
    // The content-delivery host is a setting: the default names no real host.
    static constexpr std::string_view DEFAULT_CONTENT_HOST_URL = "https://content.host.invalid/";
    static constexpr const char* CONTENT_HOST_URL_ENV = "DRAVOLK_CONTENT_HOST_URL";
    // A download that has not ended by then fails, so a host that never answers cannot hold a resource
    // (and everyone waiting for it) for ever.
    static constexpr std::chrono::milliseconds DEFAULT_DOWNLOAD_TIMEOUT{60000};

    // Re-read on each use: the data folder is a setting that can change before start-up.
    [[nodiscard]] static std::string CACHED_DATA_LIST_PATH();
    [[nodiscard]] static std::string CACHED_RESOURCES_PATH();

    WebResourcesManager();
    // Stops this manager's running downloads; their delegates hear nothing.
    ~WebResourcesManager();
    WebResourcesManager(const WebResourcesManager&) = delete;
    WebResourcesManager& operator=(const WebResourcesManager&) = delete;

    // Reads the saved list of cached resources (same as LoadListFromDisk).
    void Initialise();
    // An unreadable list file is deleted and the list starts empty.
    void LoadListFromDisk();
    // Rewrites the whole list file; false when it cannot be written.
    bool SaveListToDisk();

    // Reports through del whether the resource is on disk, downloading it first when needed.
    void CacheResource(std::string_view url, std::string_view resourceId, IDelegate* del);
    // Listed with its file present. A listed resource whose file is gone is dropped from the list.
    [[nodiscard]] bool IsResourceCached(std::string_view url, bool updateTimeStamp);
    // The local file path of a cached resource.
    [[nodiscard]] std::optional<std::string> GetCachedResource(std::string_view url);
    // Where a listed resource's file is (whether or not it exists).
    [[nodiscard]] std::optional<std::string> GetResourcePath(std::string_view url) const;
    // The file of a resource: MD5 of the address plus the extension when it is a valid one.
    [[nodiscard]] static std::string ComposeResourcePath(std::string_view url, std::string_view format);

    void RemoveUrlFromCachedList(std::string_view url);
    // Drops entries older than the age limit; their files stay.
    void RemoveExpiredResources();
    void SetExpireDate(std::int64_t timeInSeconds);
    // Deletes a cached resource's file; its entry goes at its next check.
    void DeleteFromDisk(std::string_view url);

    // Downloads one resource and reports it through del.
    eng::Routine DownloadResource(std::string url, std::string format, std::string resourceId,
                                  IDelegate* del);

    // A delegate that goes away before its download ends calls this so it is never reached.
    void ForgetDelegate(IDelegate* del);

    // Base address put before resource addresses; a missing final "/" is added. Empty restores the
    // environment variable, then the default.
    void SetContentHostURL(std::string_view url);
    [[nodiscard]] std::string ContentHostURL() const;
    // Whole-exchange limit of each download from now on; zero or less restores the default.
    void SetDownloadTimeout(std::chrono::milliseconds timeout) noexcept;

    // The text after the last full stop of the address's path when it is a short alphanumeric
    // extension; empty otherwise (a query, a fragment, a folder or anything longer is never taken).
    [[nodiscard]] static std::string FormatOf(std::string_view url);
    [[nodiscard]] static bool IsValidFormat(std::string_view format) noexcept;

    [[nodiscard]] const std::map<std::string, CacheData>& CachedResources() const noexcept {
        return m_cachedResources;
    }
    [[nodiscard]] bool IsDownloading(std::string_view requestUrl) const;

private:
    struct DelegateSlot {
        std::uint64_t id = 0;
        IDelegate* del = nullptr;
    };

    eng::Routine DownloadRoutine(std::string url, std::string format, std::string resourceId,
                                 std::uint64_t slot);
    std::uint64_t AddDelegateSlot(IDelegate* del);
    // Hands the result to the slot's delegate (if it is still there) and frees the slot.
    void Report(std::uint64_t slot, const std::string& resourceId, bool succeeded);

    std::map<std::string, CacheData> m_cachedResources;
    std::vector<std::string> m_downloadingResources;
    std::int64_t m_expireTimeSeconds = MIN_EXPIRE_TIME_SECONDS;
    std::string m_contentHostURL;
    std::chrono::milliseconds m_downloadTimeout = DEFAULT_DOWNLOAD_TIMEOUT;
    std::vector<DelegateSlot> m_delegates;
    std::uint64_t m_nextSlot = 1;
    std::vector<eng::RoutineHandle> m_routines;
    // Read by running downloads; null once the manager is gone.
    std::shared_ptr<WebResourcesManager*> m_self;
};

} // namespace ZVCore
