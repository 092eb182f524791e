// The answer side of an HTTP::Request: status, text and error message, read from the request's engine
// web request when asked (so they follow the transfer). Main thread only: a worker that decodes the
// answer gets Text() handed to it.
#pragma once

#include "kit/ZVServer/HTTP/HeaderTable.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace HTTP {

class Request;

class Response {
public:
    explicit Response(std::weak_ptr<Request> request) : request(std::move(request)) {}

    // The downloaded bytes as UTF-8; malformed sequences read as U+FFFD.
    [[nodiscard]] std::string Text() const;
    // The engine's error text, or "OK" when it reports none ("" once the web request is released).
    [[nodiscard]] std::string message() const;
    // The HTTP status; 0 when no HTTP answer arrived.
    [[nodiscard]] std::int32_t status() const;

    void AddHeader(std::string_view name, std::string_view value) { headers.Add(name, value); }
    // The name's last value, or "".
    [[nodiscard]] std::string GetHeader(std::string_view name) const { return headers.Last(name); }
    std::vector<std::string>& GetHeaders(std::string_view name) { return headers.Values(name); }
    [[nodiscard]] std::vector<std::string> GetHeaders() const { return headers.Lines(); }

    std::weak_ptr<Request> request;
    // Nothing fills these: the answer's headers are not read by the backend client.
    HeaderTable headers;
};

} // namespace HTTP
