// Images loaded by web address for the kit's popups and promotion views: one download per address, a
// weak memory cache and a disk cache in the temporary-cache folder. Main thread only; its waits are timed
// routines on CoroutineHelper. Needs eng_render (decoding), eng_net, eng_storage and eng_routines.
#pragma once

#include "engine/render/Image.hpp"
#include "engine/routines/Routine.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {
class HttpRequest;
}

namespace ZVCore {

// Given to success callbacks. The texture is shared by every view that shows it.
struct ServerImage {
    std::shared_ptr<const eng::Image> texture;
    bool isCached = false; // served from the memory cache
};

// Given to progress callbacks.
struct ProgressResponse {
    float progress = 0.0f; // 0 to 1
    bool isDone = false;
};

// Memory-cache entry: never keeps the image alive.
struct CacheImage {
    std::weak_ptr<const eng::Image> weakReference;
    bool isCached = false;
    std::int64_t timeStamp = 0; // UTC epoch milliseconds when the entry was made
};

using ImageSuccessCallback = std::function<void(const ServerImage&)>;
using ImageFailureCallback = std::function<void(const std::string& error)>;
using ImageProgressCallback = std::function<void(const ProgressResponse&)>;

class WebImage {
public:
    WebImage() = delete;

    static constexpr double DEFAULT_CACHE_TIMEOUT = 4320.0; // seconds: shortest life of a disk-cached image
    static constexpr std::int32_t MAX_IO_OPERATIONS_PER_FRAME = 5;
    static constexpr std::int32_t MAX_SIZE_BYTES = 1048576;

    // Error texts given to failure callbacks.
    static constexpr std::string_view ERROR_TIMEOUT = "timeout";
    static constexpr std::string_view ERROR_UNDECODABLE = "image data does not decode";
    static constexpr std::string_view ERROR_UNREADABLE = "image file cannot be read";
    static constexpr std::string_view ERROR_NO_ENGINE = "no engine to run the request";

    // Serves the image from memory, disk or the web. An empty or absent cancel key does nothing.
    // requestTimeout in seconds, -1 for none.
    static void Request(const std::string& url, ImageSuccessCallback successCallback,
                        ImageFailureCallback failedCallback, ImageProgressCallback progressCallback,
                        const std::optional<std::string>& cancelKey, float requestTimeout);
    // Withholds the callbacks of every request under the key; running loads still fill the caches.
    static void CancelRequest(std::string_view cancelKey);
    // Put before addresses that do not contain "http".
    static void SetPrefixURL(std::string prefix);
    // Reads an image file ("file://" markers removed); progress is never reported.
    static void LoadImageFromDisk(const std::string& filePath, ImageSuccessCallback successCallback,
                                  ImageFailureCallback failedCallback, ImageProgressCallback progressCallback,
                                  const std::optional<std::string>& cancelKey);
    // Empties the memory cache; files and waiting callbacks stay.
    static void ClearCache();

    // Image key: two halves of the text (UTF-16 units) hashed separately into one 64-bit value.
    [[nodiscard]] static std::uint64_t GetHashCodeInt64(std::string_view text);
    // The disk-cache file of an image key: derived from the key only, never from the address.
    [[nodiscard]] static std::string GetCacheFilePath(std::uint64_t key);

    // Reports a request's progress once per fixed step; aborts it past MAX_SIZE_BYTES unless told not to.
    static eng::Routine UpdateImageProgress(std::shared_ptr<eng::net::HttpRequest> request,
                                            ImageProgressCallback progressCallback,
                                            ImageFailureCallback failCallback, bool ignoreFileSize);

    // Disk reads and writes begun and not yet released.
    [[nodiscard]] static std::int32_t IOOperationsInFlight() noexcept;
    // Whether a download or disk read is serving callers under this address or path.
    [[nodiscard]] static bool IsLoading(const std::string& name);

private:
    struct Waiter {
        ImageSuccessCallback success;
        ImageFailureCallback failure;
        std::string cancelKey;
    };
    struct State;
    struct WaitingList;
    struct IOSlot;
    static State& Statics();

    static eng::Routine GetImage(std::string url, std::uint64_t key, ImageSuccessCallback successCallback,
                                 ImageProgressCallback progressCallback, ImageFailureCallback failedCallback,
                                 std::string cancelKey, bool imageOnDisk, float timeout);
    // listed: the requesters wait in the list under the path (a disk-cache read); else only the given ones.
    static eng::Routine LoadImageFromDiskInternal(std::string path, std::uint64_t key,
                                                  ImageSuccessCallback successCallback,
                                                  ImageFailureCallback failedCallback, std::string cancelKey,
                                                  bool listed);
    static eng::Routine SaveImage(std::vector<std::uint8_t> bytes, std::uint64_t key);
    static void FinaliseTexture(const std::string& name, std::uint64_t key,
                                std::shared_ptr<const eng::Image> texture,
                                const ImageSuccessCallback& success, const std::string& cancelKey);
    static void FailWaiters(const std::string& name, std::uint64_t key, const ImageFailureCallback& failed,
                            const std::string& cancelKey, const std::string& error);
    // The requesters still wanting the load of `name` (not cancelled), in request order, unregistered.
    static std::vector<Waiter> TakeWaiters(const std::string& name, std::uint64_t key, Waiter alone);
    static void AddImageToCache(const CacheImage& entry, std::uint64_t key);
    static void AddRequest(const std::string& cancelKey, std::uint64_t key,
                           std::shared_ptr<eng::net::HttpRequest> handle);
    static bool RemoveRequest(const std::string& cancelKey, std::uint64_t key);
    static double CacheLimitSeconds();
    static bool StartRoutine(eng::Routine routine);
};

} // namespace ZVCore
