/*
 * Keeps downloaded web files on disk, named by a digest of their address, beside a JSON list of
 * the addresses with their formats and timestamps. CacheResource answers at once when the list and
 * the file agree; otherwise a coroutine downloads the file, writes it, saves the list and reports
 * to the delegate. A request for an address already being downloaded waits, then goes through
 * CacheResource again. Initialise has to come before the first change to the list, because each
 * save overwrites the list file with what is in memory.
 */
#include "kit/ZVCore/Web/WebResourcesManager.hpp"

#include "engine/codec/RecordJson.hpp"
#include "engine/core/Log.hpp"
#include "engine/net/HttpRequest.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace ZVCore {

namespace {

constexpr std::string_view LOG_CATEGORY = "WebResources";

// The list file's whole content.
struct CachedList {
    // Keyed by the address as the caller gave it, without the content host in front.
    std::map<std::string, CacheData> resources;
    ENG_RECORD(resources)
};

// "host" becomes "host/" and "host/" stays as it is. Empty text stays empty, which ContentHostURL
// takes as not set.
std::string WithSlash(std::string_view url) {
    std::string text(url);
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

bool IsAsciiAlphanumeric(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string WebResourcesManager::CACHED_DATA_LIST_PATH() {
    return eng::Files::PathJoin(eng::Folders::PersistentDataPath(), "WebResourcesCachedList");
}

std::string WebResourcesManager::CACHED_RESOURCES_PATH() {
    return eng::Files::PathJoin(eng::Folders::PersistentDataPath(), "WebResourcesCachedData");
}

// The shared cell holds the manager's address. Routines keep their own copy of the cell and read
// null from it once the manager is gone.
WebResourcesManager::WebResourcesManager() : m_self(std::make_shared<WebResourcesManager*>(this)) {}

WebResourcesManager::~WebResourcesManager() {
    // Running downloads are stopped where the runner is still there; any left find the manager gone.
    *m_self = nullptr;
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) {
        for (const eng::RoutineHandle& routine : m_routines)
            helper->Stop(routine);
    }
}

// ---- settings ----

void WebResourcesManager::SetContentHostURL(std::string_view url) {
    m_contentHostURL = WithSlash(url);
}

// Worked out anew on each call: the address set in code wins, then the environment variable, then
// the default. A variable that is set but empty counts as absent.
std::string WebResourcesManager::ContentHostURL() const {
    if (!m_contentHostURL.empty()) return m_contentHostURL;
    if (const char* fromEnvironment = std::getenv(CONTENT_HOST_URL_ENV); fromEnvironment && *fromEnvironment)
        return WithSlash(fromEnvironment);
    return std::string(DEFAULT_CONTENT_HOST_URL);
}

// Drops nothing by itself; the new limit applies when RemoveExpiredResources next runs.
void WebResourcesManager::SetExpireDate(std::int64_t timeInSeconds) {
    m_expireTimeSeconds = timeInSeconds;
}

// ---- file names ----

bool WebResourcesManager::IsValidFormat(std::string_view format) noexcept {
    return !format.empty() && format.size() <= MAX_FORMAT_LENGTH &&
           std::all_of(format.begin(), format.end(), IsAsciiAlphanumeric);
}

std::string WebResourcesManager::FormatOf(std::string_view url) {
    // The extension names a file type, so only the address's path is looked at.
    const std::size_t pathEnd = url.find_first_of("?#");
    // Without a query or fragment pathEnd is npos and the whole address is kept. "img/a.png?v=1.2"
    // gives "png"; "v1.2/file" gives "2/file", which the slash makes invalid, so the format is
    // empty.
    const std::string_view path = url.substr(0, pathEnd);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view format = path.substr(dot + 1);
    return IsValidFormat(format) ? std::string(format) : std::string();
}

// The same address and format must be given again to find a file, which is why the list stores
// both. An invalid format such as "../x" gives the bare digest.
std::string WebResourcesManager::ComposeResourcePath(std::string_view url, std::string_view format) {
    // The name comes from a digest of the address, never from the address itself; an extension that could
    // reach outside the folder is left off.
    std::string name = Encryption::CalculateMD5Hash(url);
    if (IsValidFormat(format)) {
        name.push_back('.');
        name.append(format);
    }
    return eng::Files::PathJoin(CACHED_RESOURCES_PATH(), name);
}

// ---- the list ----

void WebResourcesManager::Initialise() {
    LoadListFromDisk();
}

// A missing file leaves the list in memory untouched, while an unreadable one is deleted and
// empties it.
void WebResourcesManager::LoadListFromDisk() {
    const std::string path = CACHED_DATA_LIST_PATH();
    if (!eng::Files::Exists(path)) return;
    CachedList list;
    const std::optional<std::string> text = eng::Files::ReadText(path);
    if (!text || !eng::FromJson(*text, list)) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "the cached list cannot be read; starting empty");
        eng::Files::Delete(path);
        m_cachedResources.clear();
        return;
    }
    m_cachedResources = std::move(list.resources);
}

// Rewrites the whole list each time. On failure the changes remain in memory and go out with the
// next save that works.
bool WebResourcesManager::SaveListToDisk() {
    CachedList list;
    list.resources = m_cachedResources;
    const std::string path = CACHED_DATA_LIST_PATH();
    if (eng::Files::WriteText(path, eng::ToJson(list))) return true;
    eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "cannot write the cached list " + path);
    return false;
}

// Removes the list entry only, not the file, and invalidates iterators to that entry.
void WebResourcesManager::RemoveUrlFromCachedList(std::string_view url) {
    const auto found = m_cachedResources.find(std::string(url));
    if (found == m_cachedResources.end()) return;
    m_cachedResources.erase(found);
    SaveListToDisk();
}

void WebResourcesManager::RemoveExpiredResources() {
    const std::int64_t now = TimeUtils::GetEpochTimeSeconds();
    const std::size_t dropped = std::erase_if(m_cachedResources, [&](const auto& entry) {
        // An entry exactly at the limit stays: with a limit of 100 and now at 1000, a stamp of 900
        // is kept and 899 is dropped.
        return now - entry.second.timeStamp > m_expireTimeSeconds;
    });
    if (dropped > 0) SaveListToDisk();
}

// ---- queries ----

std::optional<std::string> WebResourcesManager::GetResourcePath(std::string_view url) const {
    // Answers from the list alone, so a returned path does not prove that the file exists.
    const auto found = m_cachedResources.find(std::string(url));
    if (found == m_cachedResources.end()) return std::nullopt;
    return ComposeResourcePath(found->second.url, found->second.format);
}

bool WebResourcesManager::IsResourceCached(std::string_view url, bool updateTimeStamp) {
    const auto found = m_cachedResources.find(std::string(url));
    if (found == m_cachedResources.end()) return false;
    const std::optional<std::string> path = GetResourcePath(url);
    if (!path || !eng::Files::Exists(*path)) {
        // The file has gone, so its entry goes too. This invalidates found, which must not be used
        // afterwards.
        RemoveUrlFromCachedList(url);
        return false;
    }
    // A new stamp restarts the entry's expiry period, at the cost of a write of the list file.
    if (updateTimeStamp) {
        found->second.timeStamp = TimeUtils::GetEpochTimeSeconds();
        SaveListToDisk();
    }
    return true;
}

std::optional<std::string> WebResourcesManager::GetCachedResource(std::string_view url) {
    if (!IsResourceCached(url, false)) return std::nullopt;
    std::optional<std::string> path = GetResourcePath(url);
    if (!path || !eng::Files::Exists(*path)) return std::nullopt;
    return path;
}

// Compares with the full request address, host included, as DownloadRoutine records it.
bool WebResourcesManager::IsDownloading(std::string_view requestUrl) const {
    return std::find(m_downloadingResources.begin(), m_downloadingResources.end(), requestUrl) !=
           m_downloadingResources.end();
}

// The list entry stays for now; the next IsResourceCached call finds the file missing and drops
// it.
void WebResourcesManager::DeleteFromDisk(std::string_view url) {
    if (!IsResourceCached(url, false)) return;
    if (const std::optional<std::string> path = GetResourcePath(url); path && eng::Files::Exists(*path))
        eng::Files::Delete(*path);
}

// ---- downloads ----

void WebResourcesManager::CacheResource(std::string_view url, std::string_view resourceId, IDelegate* del) {
    // The delegate can be called before this function returns: false for an empty address or no
    // runner, true for a cached file.
    const std::string id(resourceId);
    if (url.empty()) {
        if (del) del->GetWebResourceCacheFinished(id, false);
        return;
    }
    if (IsResourceCached(url, true)) {
        if (del) del->GetWebResourceCacheFinished(id, true);
        return;
    }
    // Only a short alphanumeric extension is taken from the address (never a path or a query).
    const std::string format = FormatOf(url);
    CoroutineHelper* helper = CoroutineHelper::Instance();
    if (helper == nullptr) {
        if (del) del->GetWebResourceCacheFinished(id, false);
        return;
    }
    // Only running routines need stopping in the destructor, so finished handles are cleared
    // before another is added.
    std::erase_if(m_routines, [](const eng::RoutineHandle& routine) { return !routine.IsRunning(); });
    const eng::RoutineHandle routine = helper->Run(DownloadResource(std::string(url), format, id, del));
    if (routine.IsRunning()) m_routines.push_back(routine);
}

eng::Routine WebResourcesManager::DownloadResource(std::string url, std::string format,
                                                   std::string resourceId, IDelegate* del) {
    // The slot is taken here, outside the coroutine, so ForgetDelegate can reach it from the
    // start. The routine carries only the slot number, never the delegate pointer.
    return DownloadRoutine(std::move(url), std::move(format), std::move(resourceId), AddDelegateSlot(del));
}

eng::Routine WebResourcesManager::DownloadRoutine(std::string url, std::string format, std::string resourceId,
                                                  std::uint64_t slot) {
    // The manager can go before the routine does (engine teardown order): every step past a wait and every
    // clean-up checks it is still there.
    const std::shared_ptr<WebResourcesManager*> self = m_self;
    // Frees the slot however the routine ends, including when it is stopped during a wait. After
    // Report has already removed the slot, this finds nothing to erase.
    struct SlotRelease {
        std::shared_ptr<WebResourcesManager*> self;
        std::uint64_t slot;
        ~SlotRelease() {
            if (WebResourcesManager* manager = *self)
                std::erase_if(manager->m_delegates,
                              [this](const DelegateSlot& entry) { return entry.id == slot; });
        }
    };
    const SlotRelease release{self, slot};

    const std::string requestUrl = ContentHostURL() + url;
    if (IsDownloading(requestUrl)) {
        // The cell is read again after each frame, since the manager may be destroyed during any
        // of these waits.
        while (*self != nullptr && (*self)->IsDownloading(requestUrl))
            co_await eng::NextFrame();
        WebResourcesManager* manager = *self;
        if (manager == nullptr) co_return;
        // Looked up only after the wait, so a delegate forgotten meanwhile is passed on as null.
        IDelegate* del = nullptr;
        for (const DelegateSlot& entry : manager->m_delegates)
            if (entry.id == slot) del = entry.del;
        // If the other download succeeded, this reports true from the cache; if it failed, this
        // starts a new attempt. The delegate gets a new slot when another routine is needed.
        manager->CacheResource(url, resourceId, del);
        co_return;
    }

    WebContentClient* client = WebContentClient::Current();
    if (client == nullptr) {
        Report(slot, resourceId, false);
        co_return;
    }
    // Leaves the downloading list however the routine ends, so waiters never wait for a download that is
    // gone.
    struct DownloadingEntry {
        std::shared_ptr<WebResourcesManager*> self;
        std::string requestUrl;
        DownloadingEntry(std::shared_ptr<WebResourcesManager*> owner, std::string address)
            : self(std::move(owner)), requestUrl(std::move(address)) {
            (*self)->m_downloadingResources.push_back(requestUrl);
        }
        // A copy would remove the address from the list a second time when destroyed.
        DownloadingEntry(const DownloadingEntry&) = delete;
        DownloadingEntry& operator=(const DownloadingEntry&) = delete;
        ~DownloadingEntry() {
            WebResourcesManager* manager = *self;
            if (manager == nullptr) return;
            auto& list = manager->m_downloadingResources;
            if (const auto found = std::find(list.begin(), list.end(), requestUrl); found != list.end())
                list.erase(found);
        }
    };
    // Held in an optional so that the entry can be ended before the report instead of at the end
    // of the routine.
    std::optional<DownloadingEntry> downloading;
    downloading.emplace(self, requestUrl);

    eng::net::HttpRequestSpec spec = eng::net::HttpRequestSpec::Make("GET", requestUrl);
    spec.timeout = m_downloadTimeout;
    const std::shared_ptr<eng::net::HttpRequest> request = client->Send(std::move(spec));
    while (!request->IsDone())
        co_await eng::NextFrame();
    WebResourcesManager* manager = *self;
    // With the manager gone the response is dropped: no file is written and nobody is told.
    if (manager == nullptr) co_return;

    bool succeeded = false;
    if (request->ErrorText().empty()) {
        const std::string path = ComposeResourcePath(url, format);
        if (eng::Files::CreateDirectories(CACHED_RESOURCES_PATH()) &&
            eng::Files::WriteBytes(path, request->Body())) {
            // Listed only after the file is written, so a failed write adds no entry. An invalid
            // format is stored as empty, which leads ComposeResourcePath to the same file name.
            manager->m_cachedResources[url] = CacheData{url, TimeUtils::GetEpochTimeSeconds(),
                                                        IsValidFormat(format) ? format : std::string()};
            // Success also requires the saved list, without which a later start would not know the
            // file.
            succeeded = manager->SaveListToDisk();
        } else {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "cannot write the resource file " + path);
        }
    } else {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "download failed: " + request->ErrorText());
    }
    // Must come before the report: a delegate that requests the same address again from its
    // callback would otherwise find this finished download still listed and wait for it.
    downloading.reset();
    manager->Report(slot, resourceId, succeeded);
}

// Zero or a negative value restores the default rather than removing the limit. Downloads already
// sent keep the timeout they started with.
void WebResourcesManager::SetDownloadTimeout(std::chrono::milliseconds timeout) noexcept {
    m_downloadTimeout = timeout > std::chrono::milliseconds::zero() ? timeout : DEFAULT_DOWNLOAD_TIMEOUT;
}

// Numbers are not reused, so a late clean-up cannot remove another request's slot. One delegate
// may hold several slots.
std::uint64_t WebResourcesManager::AddDelegateSlot(IDelegate* del) {
    const std::uint64_t id = m_nextSlot++;
    m_delegates.push_back(DelegateSlot{id, del});
    return id;
}

void WebResourcesManager::Report(std::uint64_t slot, const std::string& resourceId, bool succeeded) {
    IDelegate* del = nullptr;
    for (const DelegateSlot& entry : m_delegates)
        if (entry.id == slot) del = entry.del;
    // Removed before the callback, because the delegate may call back into the manager and change
    // this list. It also keeps a slot from being reported twice.
    std::erase_if(m_delegates, [slot](const DelegateSlot& entry) { return entry.id == slot; });
    if (del) del->GetWebResourceCacheFinished(resourceId, succeeded);
}

// Clears the pointer but keeps the slots, so running downloads still finish and fill the cache
// without a report. Delegates are held as raw pointers, so one must be forgotten before it is
// destroyed.
void WebResourcesManager::ForgetDelegate(IDelegate* del) {
    for (DelegateSlot& entry : m_delegates)
        if (entry.del == del) entry.del = nullptr;
}

} // namespace ZVCore
