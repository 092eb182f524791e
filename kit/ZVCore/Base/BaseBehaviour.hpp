// The kit's base engine component: remembers the cancel keys of the web images it requested and cancels
// them when it is destroyed. Needs eng_core and the web image loader.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVCore/Web/WebImage.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ZVCore {

class BaseBehaviour : public eng::Component {
public:
    // Remembers a present cancel key, then hands the request to WebImage::Request unchanged.
    void ImageRequest(const std::string& url, ImageSuccessCallback successCallback,
                      ImageFailureCallback failedCallback, ImageProgressCallback progressCallback,
                      const std::optional<std::string>& cancelKey, float requestTimeout);
    // Cancels every remembered key in request order, then forgets them.
    void CancelRequests();

protected:
    // Overrides call BaseBehaviour::OnDestroy() so the requests are cancelled.
    void OnDestroy() override;

private:
    std::vector<std::string> m_imageRequests;
};

} // namespace ZVCore
