/*
 * Reads the answer through the request's engine web request on each call, storing no copy. The
 * link to the request is weak because the request owns its response; once either the request or
 * its web request is gone, the getters return empty text or 0.
 */
#include "kit/ZVServer/HTTP/Response.hpp"

#include "engine/net/HttpRequest.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"
#include "kit/ZVServer/HTTP/Request.hpp"

namespace HTTP {

namespace {

std::shared_ptr<eng::net::HttpRequest> WebRequestOf(const std::weak_ptr<Request>& request) {
    const std::shared_ptr<Request> owner = request.lock();
    return owner ? owner->webRequest : nullptr;
}

} // namespace

std::string Response::Text() const {
    const std::shared_ptr<eng::net::HttpRequest> web = WebRequestOf(request);
    if (!web) return {};
    const std::string_view bytes = web->Text();
    std::string text;
    text.reserve(bytes.size());
    size_t position = 0;
    // Next moves position past what it decoded, so the loop ends with the last byte.
    while (position < bytes.size())
        ZVCore::Utf8::Append(text, ZVCore::Utf8::Next(bytes, position));
    return text;
}

std::string Response::message() const {
    const std::shared_ptr<eng::net::HttpRequest> web = WebRequestOf(request);
    if (!web) return {};
    return web->ErrorText().empty() ? std::string("OK") : web->ErrorText();
}

std::int32_t Response::status() const {
    const std::shared_ptr<eng::net::HttpRequest> web = WebRequestOf(request);
    return web ? static_cast<std::int32_t>(web->StatusCode()) : 0;
}

} // namespace HTTP
