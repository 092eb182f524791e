// The video cache of the location ads: files in the persistent data folder named after the MD5 of their
// address, and a list file of what is cached with each entry's last use. Downloads have a time-out, and
// only a short alphanumeric extension of the address ever reaches a file name. Needs the kit core.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCrossPromotion {

struct CPCacheData {
    std::string URL;
    // Device epoch seconds of the last use.
    std::int64_t timeStamp = 0;
    std::string format;
};

class CrossPromotionCache {
public:
    static constexpr const char* LIST_PATH = "/crossPromoCachedList";
    static constexpr const char* VIDEO_PATH = "/crossPromoCachedVideo";
    static constexpr std::int64_t MIN_EXPIRE_TIME_SECONDS = 259200;
    static constexpr std::int64_t DEFAULT_DOWNLOAD_MS = 30000;

    CrossPromotionCache();
    ~CrossPromotionCache();
    CrossPromotionCache(const CrossPromotionCache&) = delete;
    CrossPromotionCache& operator=(const CrossPromotionCache&) = delete;

    // Loads the list file; a damaged one is logged and the cache starts empty.
    void Init();
    void CacheVideo(std::string_view url);
    // The local file of a cached video, else none.
    [[nodiscard]] std::optional<std::string> GetCachedVideo(std::string_view url);
    [[nodiscard]] bool IsVideoCached(std::string_view url, bool updateTimeStamp);
    [[nodiscard]] std::optional<std::string> GetVideoPath(std::string_view url) const;
    [[nodiscard]] static std::string ComposeVideoPath(std::string_view url, std::string_view format);
    void RemoveUrlFromCachedList(std::string_view url);
    void DeleteFromDisk(std::string_view url);
    void CleanOutDates();
    void CalculateExpireDate();
    void LoadListFromDisk();
    bool SaveListToDisk() const;

    [[nodiscard]] const std::vector<CPCacheData>& KnownUrls() const noexcept { return m_knowUrls; }
    [[nodiscard]] bool IsDownloading(std::string_view url) const;
    // Milliseconds a download may take; 0 or less uses DEFAULT_DOWNLOAD_MS.
    void SetDownloadTimeoutMs(std::int64_t ms) noexcept { m_downloadMs = ms; }

private:
    void DownloadVideo(std::string url, std::string format);

    std::vector<CPCacheData> m_knowUrls;
    std::vector<std::string> m_downloadingVideos;
    std::int64_t m_expireTimeSeconds = MIN_EXPIRE_TIME_SECONDS;
    std::int64_t m_downloadMs = 0;
    std::shared_ptr<CrossPromotionCache*> m_self;
};

} // namespace ZVCrossPromotion
