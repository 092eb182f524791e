// One HTTP request of the backend client (method, URL, headers, body), sent through the engine's HTTP client;
// its completion callback runs once on the main thread. Hold it in a std::shared_ptr: in flight the transfer
// keeps it alive. Needs eng_net, eng_routines and zv_core (Value tables for JSON bodies).
#pragma once

#include "engine/net/HttpRequest.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/HTTP/HeaderTable.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HTTP {

class Response;
class ResponseAsyncHandler;

class Request : public std::enable_shared_from_this<Request> {
public:
    using CompletedCallback = std::function<void(const std::shared_ptr<Request>&)>;

    static constexpr std::string_view CONTENT_TYPE = "Content-Type";
    static constexpr std::string_view JSON_CONTENT_TYPE = "application/json";

    // No body, no headers.
    Request(std::string method, std::string uri);
    // As above; `useCache` is kept but not read.
    Request(std::string method, std::string uri, bool useCache);
    // Body: the table's JSON text, "Content-Type: application/json". A table the writer cannot express
    // leaves the request without a body (logged).
    Request(std::string method, std::string uri, const ZVCore::Hashtable& data);
    // Body: the text's bytes, "Content-Type: application/json".
    Request(std::string method, std::string uri, std::string_view data);
    Request(std::string method, std::string uri, const char* data)
        : Request(std::move(method), std::move(uri), std::string_view(data != nullptr ? data : "")) {}

    virtual ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    void AddHeader(std::string_view name, std::string_view value);
    void SetHeader(std::string_view name, std::string_view value);
    // The name's first value, or "".
    [[nodiscard]] std::string GetHeader(std::string_view name) const;
    // The name's list (created empty and stored when absent).
    std::vector<std::string>& GetHeaders(std::string_view name);
    // "name: value" texts, one per value, header by header.
    [[nodiscard]] std::vector<std::string> GetHeaders() const;

    // Main thread. Sends the request once (a second call is ignored); the callback, possibly empty, is
    // called once when the transfer has ended, however it ended. Needs an engine.
    virtual void Send(CompletedCallback completedCallback);

    // What goes to the engine's client: method, URL, raw body, every header value.
    [[nodiscard]] eng::net::HttpRequestSpec MakeWebRequestSpec() const;

    [[nodiscard]] const std::optional<std::vector<std::uint8_t>>& BodyRaw() const noexcept {
        return m_bodyRaw;
    }
    [[nodiscard]] const ResponseAsyncHandler* ResponseHandler() const noexcept {
        return m_responseHandler.get();
    }

    // Created when the request is sent; its owner resets it once done with the answer.
    std::shared_ptr<eng::net::HttpRequest> webRequest;
    std::string method = "GET";
    std::string uri;
    // Created when the request is sent.
    std::shared_ptr<Response> response;
    bool useCache = false;
    HeaderTable headers;
    CompletedCallback completedCallback;

private:
    std::optional<std::vector<std::uint8_t>> m_bodyRaw;
    std::unique_ptr<ResponseAsyncHandler> m_responseHandler;
};

} // namespace HTTP
