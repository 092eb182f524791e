/*
 * Keeps downloaded ad videos on disk, with a list in memory, mirrored to a JSON file, of the
 * addresses that have one. CacheVideo is the way in: it refreshes an entry that is already there,
 * or works out an extension and starts a download that writes the file, then the entry, then the
 * list. Lookups go from address to entry to path and drop an entry whose file is gone.
 * CleanOutDates removes videos left unused for too long. Init belongs before the first CacheVideo,
 * because loading replaces the list in memory.
 */
#include "kit/ZVCrossPromotion/CrossPromotionCache.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <algorithm>
#include <chrono>

namespace ZVCrossPromotion {

using ZVCore::Hashtable;
using ZVServer::Server::JSON;

namespace {

constexpr const char* LOG_CATEGORY = "crosspromotion";

std::string ListFile() {
    return eng::Folders::PersistentDataPath() + CrossPromotionCache::LIST_PATH;
}

} // namespace

// Download callbacks hold a copy of this shared pointer instead of the cache itself. The
// destructor nulls the pointer inside, so a request that finishes later can tell that the cache is
// gone.
CrossPromotionCache::CrossPromotionCache() : m_self(std::make_shared<CrossPromotionCache*>(this)) {}

CrossPromotionCache::~CrossPromotionCache() {
    *m_self = nullptr;
}

void CrossPromotionCache::Init() {
    LoadListFromDisk();
}

// A missing file leaves the list in memory as it was, while unreadable text empties it. Entries
// are gathered in a separate vector and swapped in at the end; one that is not a table, has no
// address or has a bad format is skipped without losing the rest.
void CrossPromotionCache::LoadListFromDisk() {
    const std::optional<std::string> text = eng::Files::ReadText(ListFile());
    if (!text) return;
    bool decoded = false;
    const ZVCore::Value value = JSON::JsonDecode(*text, decoded);
    const ZVCore::ArrayList* list = value.AsArrayList();
    if (!decoded || !list) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "the cached video list cannot be read; starting empty");
        m_knowUrls.clear();
        return;
    }
    std::vector<CPCacheData> read;
    for (const ZVCore::Value& item : list->Items()) {
        const Hashtable* entry = item.AsHashtable();
        if (!entry) continue;
        CPCacheData data{entry->GetString("URL"), entry->GetLong("timeStamp"), entry->GetString("format")};
        // A format that is not a plain extension never names a file.
        if (data.URL.empty() || !ZVCore::WebResourcesManager::IsValidFormat(data.format)) continue;
        read.push_back(std::move(data));
    }
    m_knowUrls = std::move(read);
}

bool CrossPromotionCache::SaveListToDisk() const {
    ZVCore::ArrayList list;
    for (const CPCacheData& data : m_knowUrls)
        list.Add(Hashtable{{"URL", data.URL}, {"timeStamp", data.timeStamp}, {"format", data.format}});
    const std::optional<std::string> text = JSON::JsonEncode(list);
    if (!text) return false;
    if (!eng::Files::CreateDirectories(eng::Folders::PersistentDataPath())) return false;
    return eng::Files::WriteText(ListFile(), *text);
}

// VIDEO_PATH ends without a slash, so it is a file name prefix and not a folder: an mp4 becomes
// "crossPromoCachedVideo", the hash, then ".mp4", directly in the persistent folder. That is why
// creating that one folder is enough before a write.
std::string CrossPromotionCache::ComposeVideoPath(std::string_view url, std::string_view format) {
    return eng::Folders::PersistentDataPath() + VIDEO_PATH + ZVCore::Encryption::CalculateMD5Hash(url) + "." +
           std::string(format);
}

std::optional<std::string> CrossPromotionCache::GetVideoPath(std::string_view url) const {
    for (const CPCacheData& data : m_knowUrls)
        if (data.URL == url) return ComposeVideoPath(url, data.format);
    return std::nullopt;
}

// Being listed is not enough, the file must exist too. A hit with updateTimeStamp set restarts the
// entry's expiry time and saves the list.
bool CrossPromotionCache::IsVideoCached(std::string_view url, bool updateTimeStamp) {
    for (std::size_t i = 0; i < m_knowUrls.size();) {
        if (m_knowUrls[i].URL != url) {
            ++i;
            continue;
        }
        const std::optional<std::string> path = GetVideoPath(url);
        if (path && eng::Files::Exists(*path)) {
            if (updateTimeStamp) {
                m_knowUrls[i].timeStamp = ZVCore::TimeUtils::GetEpochTimeSeconds();
                SaveListToDisk();
            }
            return true;
        }
        RemoveUrlFromCachedList(url);
        // The removal erased every entry with this address and shifted the others, so the scan
        // starts over.
        i = 0;
    }
    return false;
}

std::optional<std::string> CrossPromotionCache::GetCachedVideo(std::string_view url) {
    if (!IsVideoCached(url, false)) return std::nullopt;
    const std::optional<std::string> path = GetVideoPath(url);
    return path && eng::Files::Exists(*path) ? path : std::nullopt;
}

bool CrossPromotionCache::IsDownloading(std::string_view url) const {
    return std::find(m_downloadingVideos.begin(), m_downloadingVideos.end(), url) !=
           m_downloadingVideos.end();
}

// Asking for a video that is already cached counts as a use and keeps it from expiring.
void CrossPromotionCache::CacheVideo(std::string_view url) {
    if (url.empty() || IsVideoCached(url, true)) return;
    const std::string format = ZVCore::WebResourcesManager::FormatOf(url);
    if (format.empty()) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "a video address without a plain file extension is not cached");
        return;
    }
    DownloadVideo(std::string(url), format);
}

void CrossPromotionCache::DownloadVideo(std::string url, std::string format) {
    if (IsDownloading(url)) return;
    ZVCore::WebContentClient* client = ZVCore::WebContentClient::Current();
    // Returning before the address is marked as downloading leaves a later call free to try again.
    if (!client) return;
    // Marked before the request is sent, so a second call for the same address stops at
    // IsDownloading until the callback takes the mark away.
    m_downloadingVideos.push_back(url);
    eng::net::HttpRequestSpec spec = eng::net::HttpRequestSpec::Make("GET", url);
    spec.timeout = std::chrono::milliseconds(m_downloadMs > 0 ? m_downloadMs : DEFAULT_DOWNLOAD_MS);
    spec.onDone = [self = m_self, url, format](const eng::net::HttpRequest& request) {
        CrossPromotionCache* cache = *self;
        if (!cache) return;
        // The mark goes first, whatever the result, so a failed download can be asked for again.
        std::erase(cache->m_downloadingVideos, url);
        if (request.Result() != eng::net::HttpResult::Success) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "video download failed: " + request.ErrorText());
            return;
        }
        const std::string path = ComposeVideoPath(url, format);
        if (!eng::Files::CreateDirectories(eng::Folders::PersistentDataPath()) ||
            !eng::Files::WriteBytes(path, request.Body()))
            return;
        // The entry is added after the bytes are on disk; a failed write returns above and leaves
        // no entry that points to a missing file.
        cache->m_knowUrls.push_back(CPCacheData{url, ZVCore::TimeUtils::GetEpochTimeSeconds(), format});
        cache->SaveListToDisk();
    };
    client->Send(std::move(spec));
}

// Leaves the video file alone. The url must not be a view into m_knowUrls, because erasing moves
// the strings it is compared with.
void CrossPromotionCache::RemoveUrlFromCachedList(std::string_view url) {
    std::erase_if(m_knowUrls, [&](const CPCacheData& data) { return data.URL == url; });
    SaveListToDisk();
}

// The path needs the format held in the list, so call this before the entry is removed; for an
// unlisted address it does nothing.
void CrossPromotionCache::DeleteFromDisk(std::string_view url) {
    if (const std::optional<std::string> path = GetVideoPath(url)) eng::Files::Delete(*path);
}

// The setting is in milliseconds and the result in seconds, never below the minimum. A setting of
// 604800000 gives 604800, while 86400000, or no settings at all, gives 259200.
void CrossPromotionCache::CalculateExpireDate() {
    std::int64_t expireMs = 0;
    if (ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings())
        if (const auto settings = access->GetGameSettings(); settings && settings->crossPromotionSettings)
            expireMs = settings->crossPromotionSettings->videoCacheExpireTime;
    m_expireTimeSeconds =
        expireMs < MIN_EXPIRE_TIME_SECONDS * 1000 ? MIN_EXPIRE_TIME_SECONDS : expireMs / 1000;
}

void CrossPromotionCache::CleanOutDates() {
    CalculateExpireDate();
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeSeconds();
    bool removed = false;
    // Walking from the back keeps the indexes still to be visited valid after an erase. An entry
    // whose age equals the expiry time exactly is kept.
    for (std::size_t i = m_knowUrls.size(); i-- > 0;) {
        if (now - m_knowUrls[i].timeStamp <= m_expireTimeSeconds) continue;
        DeleteFromDisk(m_knowUrls[i].URL);
        m_knowUrls.erase(m_knowUrls.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    if (removed) SaveListToDisk();
}

} // namespace ZVCrossPromotion
