/*
 * Ties web image requests to the life of a component: the keys noted by ImageRequest pile up until
 * CancelRequests, called directly or from OnDestroy, cancels them through WebImage.
 */
#include "kit/ZVCore/Base/BaseBehaviour.hpp"

#include <utility>

namespace ZVCore {

void BaseBehaviour::ImageRequest(const std::string& url, ImageSuccessCallback successCallback,
                                 ImageFailureCallback failedCallback, ImageProgressCallback progressCallback,
                                 const std::optional<std::string>& cancelKey, float requestTimeout) {
    // Noted before the request starts, so a callback run from inside Request already finds the
    // key. Requests without a key are not tracked and outlast CancelRequests.
    if (cancelKey) m_imageRequests.push_back(*cancelKey);
    WebImage::Request(url, std::move(successCallback), std::move(failedCallback), std::move(progressCallback),
                      cancelKey, requestTimeout);
}

void BaseBehaviour::CancelRequests() {
    // Swapped out first, so a cancellation that requests again cannot disturb the walk.
    std::vector<std::string> keys;
    keys.swap(m_imageRequests);
    for (const std::string& key : keys)
        WebImage::CancelRequest(key);
}

void BaseBehaviour::OnDestroy() {
    CancelRequests();
}

} // namespace ZVCore
