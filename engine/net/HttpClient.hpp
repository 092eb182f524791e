// Asynchronous HTTP(S) client driven by Poll() once per frame on the main thread; never blocks the frame.
// Needs libcurl (kept in the source). One thread uses it. Certificate and host name checks are always on.
#pragma once

#include "engine/net/HttpRequest.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace eng::net {

class HttpClient {
public:
    HttpClient();
    // Requests still in flight end as Aborted; their callbacks are not called.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts an exchange; it makes progress in Poll(). A spec that cannot be sent (bad method or header)
    // gives a request that is already done with a ConnectionError.
    std::shared_ptr<HttpRequest> Send(HttpRequestSpec spec);

    // Moves every transfer forward without waiting, then delivers completion callbacks in order.
    // A call from inside a completion callback does nothing; destroying the client there is not allowed.
    void Poll();

    // Trust anchors (PEM file) for requests sent from now on; empty restores the system store.
    void SetCaFile(std::string path);

    [[nodiscard]] std::size_t InFlightCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng::net
