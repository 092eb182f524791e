// One HTTP exchange: what to send (HttpRequestSpec) and the shared object that tracks and holds the answer
// (HttpRequest). Filled in by HttpClient::Poll on the main thread; no library types here.
#pragma once

#include "engine/net/HttpHeaders.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace eng::net {

class HttpRequest;

struct HttpRequestSpec {
    std::string method = "GET"; // any token: GET, POST, PUT, HEAD, DELETE, PATCH...
    std::string url;            // complete, query included
    std::string body;           // raw bytes; sent when not empty and always for POST and PUT, never for HEAD
    HttpHeaders headers;
    std::chrono::milliseconds timeout{0}; // whole exchange; 0 waits as long as it takes
    std::optional<std::string> caFile;    // trust anchors for this request; else the client's setting
    // Called once on the main thread inside HttpClient::Poll when the exchange has ended, however it ended.
    std::function<void(const HttpRequest&)> onDone;

    [[nodiscard]] static HttpRequestSpec Make(std::string method, std::string url, std::string body = {}) {
        HttpRequestSpec spec;
        spec.method = std::move(method);
        spec.url = std::move(url);
        spec.body = std::move(body);
        return spec;
    }
};

enum class HttpResult {
    InProgress,
    Success,         // an answer below 400
    ConnectionError, // no complete answer: refused, unresolved, TLS failure, timeout, dropped
    ProtocolError,   // an answer of 400 or above
    Aborted,
};

// Main-thread object. Once IsDone() reads true the request no longer changes, so a worker thread that has
// seen IsDone() may read the answer.
class HttpRequest {
public:
    HttpRequest(std::string method, std::string url) : m_method(std::move(method)), m_url(std::move(url)) {}
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    [[nodiscard]] const std::string& Method() const { return m_method; }
    [[nodiscard]] const std::string& Url() const { return m_url; }

    [[nodiscard]] bool IsDone() const { return m_done.load(std::memory_order_acquire); }
    [[nodiscard]] HttpResult Result() const { return m_result; }
    // 0 when no complete answer arrived.
    [[nodiscard]] int StatusCode() const { return m_status; }
    // Empty on success; the transport's text for connection errors, the status line for protocol errors.
    [[nodiscard]] const std::string& ErrorText() const { return m_error; }

    // 0..1; 1 once done. Stays 0 while the size of the answer is unknown.
    [[nodiscard]] float DownloadProgress() const {
        return m_downloadProgress.load(std::memory_order_relaxed);
    }
    [[nodiscard]] float UploadProgress() const { return m_uploadProgress.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t DownloadedBytes() const {
        return m_downloaded.load(std::memory_order_relaxed);
    }

    // Headers of the final answer (after redirects), as received.
    [[nodiscard]] const HttpHeaders& ResponseHeaders() const { return m_responseHeaders; }
    [[nodiscard]] std::span<const std::uint8_t> Body() const;
    // The body bytes as UTF-8 text (not validated).
    [[nodiscard]] std::string_view Text() const { return m_body; }

    // Ends the exchange now: done, Aborted, status 0. The completion callback still comes in the next Poll.
    // Main thread only; no effect once done.
    void Abort();

private:
    friend struct HttpRequestWriter;

    void Finish(HttpResult result, int status, std::string error);

    std::string m_method;
    std::string m_url;
    std::atomic<bool> m_done{false};
    bool m_abortRequested = false;
    HttpResult m_result = HttpResult::InProgress;
    int m_status = 0;
    std::string m_error;
    std::atomic<float> m_downloadProgress{0.0f};
    std::atomic<float> m_uploadProgress{0.0f};
    std::atomic<std::uint64_t> m_downloaded{0};
    HttpHeaders m_responseHeaders;
    std::string m_body;
};

} // namespace eng::net
