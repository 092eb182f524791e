/*
 * Builds a request's body and headers and sends it once. The constructors turn a table or text
 * into raw bytes, and MakeWebRequestSpec copies those with the method, URL and headers into what
 * the engine's client takes. Send creates the response and the handler that runs the transfer;
 * when that ends, the request goes to ResponseCallbackDispatcher, which runs the stored callback
 * from its own update.
 */
#include "kit/ZVServer/HTTP/Request.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVServer/HTTP/Response.hpp"
#include "kit/ZVServer/HTTP/ResponseAsyncHandler.hpp"
#include "kit/ZVServer/HTTP/ResponseCallbackDispatcher.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <utility>

namespace HTTP {

namespace {

constexpr std::string_view LOG_CATEGORY = "HTTP";

// The query carries the player's credentials: logs get the path only.
std::string PathOf(const std::string& uri) {
    // Without a '?' find gives npos and substr keeps the whole text; "/login?id=7" gives "/login".
    return uri.substr(0, uri.find('?'));
}

std::vector<std::uint8_t> BytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace

Request::Request(std::string method, std::string uri) : method(std::move(method)), uri(std::move(uri)) {}

Request::Request(std::string method, std::string uri, bool useCache)
    : method(std::move(method)), uri(std::move(uri)), useCache(useCache) {}

Request::Request(std::string method, std::string uri, const ZVCore::Hashtable& data)
    : method(std::move(method)), uri(std::move(uri)) {
    // A failed encoding leaves m_bodyRaw unset, yet the Content-Type header is still added below.
    if (const std::optional<std::string> json = ZVServer::Server::JSON::JsonEncode(data)) {
        m_bodyRaw = BytesOf(*json);
    } else {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "request body cannot be written as JSON; sent without body");
    }
    AddHeader(CONTENT_TYPE, JSON_CONTENT_TYPE);
}

Request::Request(std::string method, std::string uri, std::string_view data)
    : method(std::move(method)), uri(std::move(uri)), m_bodyRaw(BytesOf(data)) {
    AddHeader(CONTENT_TYPE, JSON_CONTENT_TYPE);
}

Request::~Request() = default;

void Request::AddHeader(std::string_view name, std::string_view value) {
    headers.Add(name, value);
}

void Request::SetHeader(std::string_view name, std::string_view value) {
    headers.Set(name, value);
}

std::string Request::GetHeader(std::string_view name) const {
    return headers.First(name);
}

std::vector<std::string>& Request::GetHeaders(std::string_view name) {
    return headers.Values(name);
}

std::vector<std::string> Request::GetHeaders() const {
    return headers.Lines();
}

eng::net::HttpRequestSpec Request::MakeWebRequestSpec() const {
    eng::net::HttpRequestSpec spec;
    spec.method = method;
    spec.url = uri;
    // An unset body leaves the spec's own untouched; a request built from empty text has a body
    // that is set but holds no bytes.
    if (m_bodyRaw) spec.body.assign(m_bodyRaw->begin(), m_bodyRaw->end());
    for (const auto& [name, values] : headers.Entries()) {
        for (const std::string& value : values)
            spec.headers.Add(name, value);
    }
    return spec;
}

void Request::Send(CompletedCallback callback) {
    // weak_from_this gives an empty pointer for a request no shared_ptr owns, where
    // shared_from_this would throw.
    std::shared_ptr<Request> self = weak_from_this().lock();
    if (!self) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "a request must be held by a std::shared_ptr to be sent");
        return;
    }
    // The handler stays set after the transfer has ended, so a finished request cannot be sent
    // again either.
    if (m_responseHandler) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "request sent twice; the second send is ignored: " + PathOf(uri));
        return;
    }
    // Callback and response are in place before the transfer starts, since its completion leads to
    // code that uses them.
    completedCallback = std::move(callback);
    response = std::make_shared<Response>(self);
    m_responseHandler = std::make_unique<ResponseAsyncHandler>();
    m_responseHandler->Send(self, [self] {
        if (ResponseCallbackDispatcher* dispatcher = ResponseCallbackDispatcher::Singleton())
            dispatcher->Enqueue(self);
    });
}

} // namespace HTTP
