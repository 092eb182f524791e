/*
 * Loads images from memory, the disk cache or the web, and shares one load among requesters of the
 * same image. Request tries the weak in-memory cache, then a cache file that is young enough, then
 * GetImage, which downloads, serves the callbacks and saves the bytes. Callbacks wait in
 * s_callbacks, while s_onGoingRequests records who still wants an answer; a waiter is served only
 * if its registration is still there when TakeWaiters runs. The routines span frames, so guards
 * and a generation number keep the shared state consistent when one is stopped or the state is
 * reset.
 */
#include "kit/ZVCore/Web/WebImage.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/net/HttpRequest.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <utility>

namespace ZVCore {

// State shared by the static methods. Images are found by hashed key; registrations go from cancel
// key to image key to an optional request handle, so one cancel key can cover several images.
struct WebImage::State {
    std::map<std::uint64_t, CacheImage> s_cachedImages;
    std::map<std::string, std::map<std::uint64_t, std::shared_ptr<eng::net::HttpRequest>>, std::less<>>
        s_onGoingRequests;
    // Requesters waiting for one download (under the address) or one disk read (under the file path).
    std::map<std::string, std::vector<Waiter>> s_callbacks;
    // Disk operations holding an IOSlot now; reads and saves wait while it is at
    // MAX_IO_OPERATIONS_PER_FRAME.
    std::int32_t s_IO_OperationsCounter = 0;
    std::string m_prefixURL;
    // Bumped by a reset, so routines from before it leave the new state alone when they unwind.
    std::uint64_t generation = 0;
};

namespace {

constexpr std::string_view LOG_CATEGORY = "WebImage";

// Units at even positions feed one accumulator and units at odd positions the other, with unsigned
// wrap-around. Cache file names derive from this result, so changing the arithmetic would leave
// existing cache files unfound.
std::int32_t StringHash(std::u16string_view units) {
    std::uint32_t a = 5381;
    std::uint32_t b = 5381;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        // A zero unit ends the hash, so text after it has no influence.
        if (unit == 0) break;
        if (i % 2 == 0)
            a = (a * 33u) ^ unit;
        else
            b = (b * 33u) ^ unit;
    }
    return static_cast<std::int32_t>(a + b * 1566083941u);
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    // Enough room in every case: a code point never needs more UTF-16 units than it has UTF-8
    // bytes.
    units.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t codePoint = Utf8::Next(text, position);
        if (codePoint >= 0x10000) {
            // Characters beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // whose upper bits give 0xD83D and whose lower ten bits give 0xDE00.
            codePoint -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(codePoint));
        }
    }
    return units;
}

// A callback that throws is logged; false tells the caller to stop serving the rest of its list.
template <class Callback, class Argument> bool Invoke(const Callback& callback, const Argument& argument) {
    // An absent callback counts as served, so the caller goes on with its list.
    if (!callback) return true;
    try {
        callback(argument);
        return true;
    } catch (const std::exception& error) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, std::string("callback threw: ") + error.what());
    } catch (...) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "callback threw");
    }
    return false;
}

} // namespace

// Creates the state on first use and registers one reset hook along with it.
WebImage::State& WebImage::Statics() {
    static State state;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("ZVCore.WebImage", [] {
            // The counter is read before the state is replaced and carried over increased by one.
            // Starting again from zero could make a routine from before the reset look current.
            const std::uint64_t generation = state.generation + 1;
            state = State{};
            state.generation = generation;
        });
    return state;
}

// ---- keys and paths ----

std::uint64_t WebImage::GetHashCodeInt64(std::string_view text) {
    // Hashing works on UTF-16 units, so the split below counts units, not bytes.
    const std::u16string units = ToUtf16(text);
    const std::size_t half = units.size() / 2;
    const std::u16string_view view(units);
    // The halves are hashed apart: "abc" splits into "a" and "bc". The cast to unsigned matters
    // because a negative hash would otherwise be sign-extended when widened, and the lower half
    // would overwrite the upper one.
    const auto h1 = static_cast<std::uint32_t>(StringHash(view.substr(0, half)));
    const auto h2 = static_cast<std::uint32_t>(StringHash(view.substr(half)));
    return (static_cast<std::uint64_t>(h1) << 32) | h2;
}

std::string WebImage::GetCacheFilePath(std::uint64_t key) {
    // The decimal key is the whole distinction between files: key 42 gives a name ending in
    // CACHE42.
    return eng::Folders::TemporaryCachePath() + "/CACHE" + std::to_string(key);
}

double WebImage::CacheLimitSeconds() {
    Umbrella::GameSettingsAccess* settings = Umbrella::GameSettings();
    const std::optional<std::int64_t> timeoutMs =
        settings != nullptr ? settings->GetImageCacheTimeout() : std::nullopt;
    if (!timeoutMs) return DEFAULT_CACHE_TIMEOUT;
    // The setting can only lengthen the limit, because the default is the minimum. Milliseconds
    // are divided as integers, so 1999 counts as 1 second.
    return std::max(DEFAULT_CACHE_TIMEOUT, static_cast<double>(*timeoutMs / 1000));
}

std::int32_t WebImage::IOOperationsInFlight() noexcept {
    return Statics().s_IO_OperationsCounter;
}

bool WebImage::IsLoading(const std::string& name) {
    // The name must match the list's own name: the address with its prefix applied, or the cache
    // file path. Loads started by LoadImageFromDisk have no list and do not show here.
    return Statics().s_callbacks.contains(name);
}

// ---- requests ----

void WebImage::SetPrefixURL(std::string prefix) {
    Statics().m_prefixURL = std::move(prefix);
}

void WebImage::ClearCache() {
    // Forgets the in-memory entries only; cache files and running loads are untouched.
    Statics().s_cachedImages.clear();
}

bool WebImage::StartRoutine(eng::Routine routine) {
    CoroutineHelper* helper = CoroutineHelper::Instance();
    // Without a helper nothing runs, and the caller must answer its requester itself.
    if (helper == nullptr) return false;
    static_cast<void>(helper->Run(std::move(routine)));
    return true;
}

void WebImage::Request(const std::string& requestUrl, ImageSuccessCallback successCallback,
                       ImageFailureCallback failedCallback, ImageProgressCallback progressCallback,
                       const std::optional<std::string>& cancelKey, float requestTimeout) {
    State& s = Statics();
    std::string url = requestUrl;
    // The prefix goes in front as it stands, with no separator added, and only when "http" appears
    // nowhere in the address. The key is computed afterwards, so it belongs to the final address.
    if (!s.m_prefixURL.empty() && url.find("http") == std::string::npos) url = s.m_prefixURL + url;
    const std::uint64_t key = GetHashCodeInt64(url);
    // A cancel key is required: without one the request ends here and no callback runs.
    if (!cancelKey || cancelKey->empty()) return;

    if (const auto cached = s.s_cachedImages.find(key); cached != s.s_cachedImages.end()) {
        // The cache does not keep images alive. Locking the weak reference holds the image for the
        // callbacks; if its last user has let go, the search continues on disk.
        if (std::shared_ptr<const eng::Image> texture = cached->second.weakReference.lock()) {
            Invoke(progressCallback, ProgressResponse{1.0f, true});
            Invoke(successCallback, ServerImage{std::move(texture), true});
            return;
        }
    }

    const std::string path = GetCacheFilePath(key);
    const std::optional<std::int64_t> written = eng::Files::LastWriteTimeUtc(path);
    // The difference is in milliseconds: a file written 5000 ms ago has an age of 5.0 seconds. A
    // missing file gets 0.0, which is harmless because the condition below tests for the file as
    // well.
    const double ageSeconds =
        written ? static_cast<double>(TimeUtils::GetEpochTimeMills() - *written) / 1000.0 : 0.0;
    if (written && !eng::Files::IsDirectory(path) && ageSeconds < CacheLimitSeconds()) {
        // The first requester creates the list and starts the read; later ones only join.
        // Registration comes before the start because TakeWaiters passes over unregistered
        // waiters.
        auto [list, created] = s.s_callbacks.try_emplace(path);
        list->second.push_back(Waiter{std::move(successCallback), failedCallback, *cancelKey});
        AddRequest(*cancelKey, key, nullptr);
        if (!created) return; // a read of this file is under way and serves this requester too
        // The routine gets no callbacks of its own, since the list already holds them.
        if (!StartRoutine(LoadImageFromDiskInternal(path, key, nullptr, nullptr, *cancelKey, true)))
            FailWaiters(path, key, failedCallback, *cancelKey, std::string(ERROR_NO_ENGINE));
        return;
    }

    // GetImage adds the requester to the list itself, so a failed start is answered directly
    // instead of through FailWaiters.
    if (!StartRoutine(GetImage(url, key, successCallback, progressCallback, failedCallback, *cancelKey, false,
                               requestTimeout)))
        Invoke(failedCallback, std::string(ERROR_NO_ENGINE));
}

void WebImage::LoadImageFromDisk(const std::string& filePath, ImageSuccessCallback successCallback,
                                 ImageFailureCallback failedCallback,
                                 ImageProgressCallback /*progressCallback*/,
                                 const std::optional<std::string>& cancelKey) {
    // Hashed before the scheme is stripped, so the same file given with and without it has two
    // different keys.
    const std::uint64_t key = GetHashCodeInt64(filePath);
    std::string path = filePath;
    constexpr std::string_view FILE_SCHEME = "file://";
    for (std::size_t at = path.find(FILE_SCHEME); at != std::string::npos; at = path.find(FILE_SCHEME, at))
        path.erase(at, FILE_SCHEME.size());
    // A missing cancel key becomes the empty text and is registered like the others; without a
    // registration the finished load would find nobody to serve.
    const std::string keyText = cancelKey.value_or(std::string());
    AddRequest(keyText, key, nullptr);
    if (!StartRoutine(
            LoadImageFromDiskInternal(path, key, successCallback, failedCallback, keyText, false))) {
        // No routine will reach TakeWaiters, so the registration is withdrawn here.
        RemoveRequest(keyText, key);
        Invoke(failedCallback, std::string(ERROR_NO_ENGINE));
    }
}

void WebImage::CancelRequest(std::string_view cancelKey) {
    State& s = Statics();
    const auto found = s.s_onGoingRequests.find(cancelKey);
    if (found == s.s_onGoingRequests.end()) return;
    // Moved out first: an abort must not see a half-edited map.
    const auto requests = std::move(found->second);
    s.s_onGoingRequests.erase(found);
    for (const auto& [key, handle] : requests) {
        // Neither the success nor the failure callback is called for a cancellation. Entries
        // without a handle need no abort: with the registration gone, TakeWaiters drops the waiter
        // when the load ends.
        if (handle && !handle->IsDone()) handle->Abort();
    }
}

// ---- bookkeeping ----

void WebImage::AddRequest(const std::string& cancelKey, std::uint64_t key,
                          std::shared_ptr<eng::net::HttpRequest> handle) {
    // One entry exists per cancel key and image, so registering the same pair again replaces the
    // handle.
    Statics().s_onGoingRequests[cancelKey][key] = std::move(handle);
}

bool WebImage::RemoveRequest(const std::string& cancelKey, std::uint64_t key) {
    State& s = Statics();
    const auto found = s.s_onGoingRequests.find(cancelKey);
    // The result tells whether the pair was still registered.
    if (found == s.s_onGoingRequests.end() || found->second.erase(key) == 0) return false;
    // Empty inner maps are dropped, so finished cancel keys do not pile up.
    if (found->second.empty()) s.s_onGoingRequests.erase(found);
    return true;
}

void WebImage::AddImageToCache(const CacheImage& entry, std::uint64_t key) {
    State& s = Statics();
    const auto found = s.s_cachedImages.find(key);
    // An entry whose image is still alive is kept, so later requesters share that image; an
    // expired one is replaced.
    if (found != s.s_cachedImages.end() && !found->second.weakReference.expired()) return;
    s.s_cachedImages[key] = entry;
}

// Removes the named list and returns the waiters that were not cancelled. A load without a list is
// represented by the single waiter passed in.
std::vector<WebImage::Waiter> WebImage::TakeWaiters(const std::string& name, std::uint64_t key,
                                                    Waiter alone) {
    State& s = Statics();
    std::vector<Waiter> waiters;
    // Extracting takes the list out before callbacks run, so a callback that asks for the same
    // name starts a new list instead of growing the one being served.
    if (auto node = s.s_callbacks.extract(name); !node.empty())
        waiters = std::move(node.mapped());
    else
        waiters.push_back(std::move(alone));
    // Decided before any is unregistered: two waiters may share a cancel key.
    std::vector<bool> wanted;
    wanted.reserve(waiters.size());
    for (const Waiter& waiter : waiters) {
        const auto found = s.s_onGoingRequests.find(waiter.cancelKey);
        wanted.push_back(found != s.s_onGoingRequests.end() && found->second.contains(key));
    }
    std::vector<Waiter> live;
    for (std::size_t i = 0; i < waiters.size(); ++i) {
        // Registrations go before the callers run, so a callback may register the same cancel key
        // and image afresh without losing it here.
        RemoveRequest(waiters[i].cancelKey, key);
        if (wanted[i]) live.push_back(std::move(waiters[i]));
    }
    return live;
}

void WebImage::FinaliseTexture(const std::string& name, std::uint64_t key,
                               std::shared_ptr<const eng::Image> texture, const ImageSuccessCallback& success,
                               const std::string& cancelKey) {
    // Cached before anyone is called, so a callback that asks again is served from memory.
    AddImageToCache(CacheImage{texture, false, TimeUtils::GetEpochTimeMills()}, key);
    // Holds the image through the loop. Afterwards it lives only if a callback kept it, because
    // the cache entry holds a weak reference.
    const ServerImage image{std::move(texture), false};
    for (const Waiter& waiter : TakeWaiters(name, key, Waiter{success, nullptr, cancelKey})) {
        if (!Invoke(waiter.success, image)) break;
    }
}

void WebImage::FailWaiters(const std::string& name, std::uint64_t key, const ImageFailureCallback& failed,
                           const std::string& cancelKey, const std::string& error) {
    // Unlike the success path, a throwing callback does not end the loop, so the remaining waiters
    // still hear of the failure.
    for (const Waiter& waiter : TakeWaiters(name, key, Waiter{nullptr, failed, cancelKey}))
        Invoke(waiter.failure, error);
}

// ---- routines ----

// Drops the waiting list of a load that is stopped before it could serve it (engine going away).
struct WebImage::WaitingList {
    WaitingList(std::string listName, std::uint64_t imageKey)
        : name(std::move(listName)), key(imageKey), generation(Statics().generation) {}
    WaitingList(const WaitingList&) = delete;
    WaitingList& operator=(const WaitingList&) = delete;
    ~WaitingList() {
        State& s = Statics();
        // After a reset, a list with this name would belong to a newer load and must stay.
        if (!armed || s.generation != generation) return;
        auto node = s.s_callbacks.extract(name);
        if (node.empty()) return;
        for (const Waiter& waiter : node.mapped())
            RemoveRequest(waiter.cancelKey, key);
    }
    // The list has been served or failed.
    void Release() noexcept { armed = false; }

    std::string name;
    std::uint64_t key;
    std::uint64_t generation;
    // While set, destruction drops the list. Release must come before the waiters are served: a
    // callback may start a new list under the same name, which the destructor would otherwise
    // remove.
    bool armed = true;
};

// One disk read or write counted in s_IO_OperationsCounter, given back however the routine ends.
struct WebImage::IOSlot {
    IOSlot() : generation(Statics().generation) { ++Statics().s_IO_OperationsCounter; }
    IOSlot(const IOSlot&) = delete;
    IOSlot& operator=(const IOSlot&) = delete;
    ~IOSlot() {
        State& s = Statics();
        // A reset sets the counter back to zero, so giving back an older slot would take it to -1
        // and let too many operations run.
        if (s.generation == generation) --s.s_IO_OperationsCounter;
    }
    std::uint64_t generation;
};

eng::Routine WebImage::GetImage(std::string url, std::uint64_t key, ImageSuccessCallback successCallback,
                                ImageProgressCallback progressCallback, ImageFailureCallback failedCallback,
                                std::string cancelKey, bool imageOnDisk, float timeout) {
    State& s = Statics();
    // The list's existence marks a running download. The creator continues below; other requesters
    // add themselves and leave.
    auto [list, created] = s.s_callbacks.try_emplace(url);
    // The callbacks are copied, not moved, because they are passed again below as the lone waiter
    // for the case where no list is found.
    list->second.push_back(Waiter{successCallback, failedCallback, cancelKey});
    AddRequest(cancelKey, key, nullptr);
    if (!created) co_return; // a download of this address is running and serves this requester too

    // From here until Release, stopping the routine at a suspension also removes the list. Left
    // behind, it would make later requests join a download that no longer runs.
    WaitingList waiting(url, key);
    WebContentClient* client = WebContentClient::Current();
    if (client == nullptr) {
        waiting.Release();
        FailWaiters(url, key, failedCallback, cancelKey, std::string(ERROR_NO_ENGINE));
        co_return;
    }
    const std::shared_ptr<eng::net::HttpRequest> request = client->Get(url);
    float timer = 0.0f;
    co_await eng::NextFrame();
    while (true) {
        timer += eng::Time::DeltaTime();
        // Reports to the requester that started the download; those who joined get only the final
        // result. A throwing callback is logged and the download goes on.
        Invoke(progressCallback, ProgressResponse{request->DownloadProgress(), request->IsDone()});
        // Errors are sorted out before the body is looked at, so only a request without an error
        // reaches the decoder.
        if (request->IsDone() && !request->ErrorText().empty()) {
            waiting.Release();
            FailWaiters(url, key, failedCallback, cancelKey, request->ErrorText());
            co_return;
        }
        if (request->IsDone()) {
            waiting.Release();
            // A view into the request's data, valid because the local shared pointer keeps the
            // request alive.
            const std::span<const std::uint8_t> body = request->Body();
            std::optional<eng::Image> decoded = eng::DecodeImage(body);
            if (!decoded) {
                // Neither cache keeps it: a later request tries the address again.
                FailWaiters(url, key, failedCallback, cancelKey, std::string(ERROR_UNDECODABLE));
                co_return;
            }
            // Requesters are served before the file is written, so they do not wait for a disk
            // slot.
            FinaliseTexture(url, key, std::make_shared<const eng::Image>(std::move(*decoded)),
                            successCallback, cancelKey);
            if (!imageOnDisk) {
                // SaveImage gets its own copy, since it may wait several frames before writing.
                std::vector<std::uint8_t> bytes(body.begin(), body.end());
                co_await SaveImage(std::move(bytes), key);
            }
            co_return;
        }
        // A timeout of -1 means no limit. The test follows the completion checks, so a download
        // that finishes in the frame where time runs out still succeeds. With a limit of 10, it
        // fails in the first frame where the summed frame times exceed 10 seconds.
        if (timeout != -1.0f && timer > timeout) {
            waiting.Release();
            request->Abort();
            FailWaiters(url, key, failedCallback, cancelKey, std::string(ERROR_TIMEOUT));
            co_return;
        }
        co_await eng::NextFrame();
    }
}

eng::Routine WebImage::LoadImageFromDiskInternal(std::string path, std::uint64_t key,
                                                 ImageSuccessCallback successCallback,
                                                 ImageFailureCallback failedCallback, std::string cancelKey,
                                                 bool listed) {
    // Only a cache read has a list to guard; a direct load has one requester, carried in the
    // arguments.
    std::optional<WaitingList> waiting;
    if (listed) waiting.emplace(path, key);
    // Tested again after each wait, since another routine may have taken the free slot first.
    while (Statics().s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME)
        co_await eng::EndOfFrame();

    // Taken with no suspension after the test, so the count cannot pass the limit.
    const IOSlot slot;
    // The waiters are served below without another suspension, so the guard is no longer needed.
    if (waiting) waiting->Release();
    const std::optional<std::vector<std::uint8_t>> bytes = eng::Files::ReadBytes(path);
    std::optional<eng::Image> decoded;
    if (bytes) decoded = eng::DecodeImage(*bytes);
    if (!bytes) {
        FailWaiters(path, key, failedCallback, cancelKey, std::string(ERROR_UNREADABLE));
    } else if (!decoded) {
        // A broken cache file goes, so the next request downloads the image again.
        if (listed) eng::Files::Delete(path);
        // A broken cache file is deleted before this call, so a callback that retries at once does
        // not read it again. A file loaded directly belongs to the caller and stays.
        FailWaiters(path, key, failedCallback, cancelKey, std::string(ERROR_UNDECODABLE));
    } else {
        FinaliseTexture(path, key, std::make_shared<const eng::Image>(std::move(*decoded)), successCallback,
                        cancelKey);
    }
    // The slot is held until the end of the frame; released at once, it would not limit the
    // operations per frame.
    co_await eng::EndOfFrame();
}

eng::Routine WebImage::SaveImage(std::vector<std::uint8_t> bytes, std::uint64_t key) {
    // Shares the limit with disk reads, so saves and loads together stay within it.
    while (Statics().s_IO_OperationsCounter >= MAX_IO_OPERATIONS_PER_FRAME)
        co_await eng::EndOfFrame();
    const IOSlot slot;
    const std::string path = GetCacheFilePath(key);
    // A failed write is only logged: the requesters already have their image, and a later request
    // can download it again.
    if (!eng::Files::WriteBytes(path, bytes))
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "cannot write the image cache file " + path);
    co_await eng::EndOfFrame();
}

eng::Routine WebImage::UpdateImageProgress(std::shared_ptr<eng::net::HttpRequest> request,
                                           ImageProgressCallback progressCallback,
                                           ImageFailureCallback /*failCallback*/, bool ignoreFileSize) {
    if (!request) co_return;
    while (true) {
        std::int32_t length = 0;
        if (const std::optional<std::string_view> header =
                request->ResponseHeaders().Find("Content-Length")) {
            const auto [end, error] =
                std::from_chars(header->data(), header->data() + header->size(), length);
            // The header must be a number in full that fits 32 bits; "123abc" or "3000000000"
            // counts as unknown, 0. The received byte count then still enforces the limit.
            if (error != std::errc() || end != header->data() + header->size()) length = 0;
        }
        if (!ignoreFileSize && (length > MAX_SIZE_BYTES ||
                                request->DownloadedBytes() > static_cast<std::uint64_t>(MAX_SIZE_BYTES))) {
            // Ends without another progress report. With ignoreFileSize set, neither size test
            // applies.
            request->Abort();
            co_return;
        }
        // Reported before the completion test, so the last call carries the finished state.
        Invoke(progressCallback, ProgressResponse{request->DownloadProgress(), request->IsDone()});
        if (request->IsDone()) co_return;
        co_await eng::NextFixedStep();
    }
}

} // namespace ZVCore
