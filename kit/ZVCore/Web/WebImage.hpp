// Images loaded by web address for the kit's popups and promotion views. Needs eng_render (texture ids).
#pragma once

#include "engine/render/Texture.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ZVCore {

// Given to success callbacks.
struct ServerImage {
    eng::TextureId texture;
    bool isCached = false; // served from the memory cache
};

// Given to progress callbacks.
struct ProgressResponse {
    float progress = 0.0f; // 0 to 1
    bool isDone = false;
};

using ImageSuccessCallback = std::function<void(const ServerImage&)>;
using ImageFailureCallback = std::function<void(const std::string& error)>;
using ImageProgressCallback = std::function<void(const ProgressResponse&)>;

// Least form: filled in with web images and web resources.
class WebImage {
public:
    WebImage() = delete;

    // requestTimeout in seconds, -1 for none.
    static void Request(const std::string& /*url*/, ImageSuccessCallback /*successCallback*/,
                        ImageFailureCallback /*failedCallback*/, ImageProgressCallback /*progressCallback*/,
                        const std::optional<std::string>& /*cancelKey*/, float /*requestTimeout*/) {}
    static void CancelRequest(std::string_view /*cancelKey*/) {}
};

} // namespace ZVCore
