/*
 * Ends an exchange, by Abort or by the client, and publishes its outcome.
 */
#include "engine/net/HttpRequest.hpp"

namespace eng::net {

std::span<const std::uint8_t> HttpRequest::Body() const {
    return {reinterpret_cast<const std::uint8_t*>(m_body.data()), m_body.size()};
}

void HttpRequest::Abort() {
    if (IsDone()) return;
    m_abortRequested = true;
    Finish(HttpResult::Aborted, 0, "Request aborted");
}

void HttpRequest::Finish(HttpResult result, int status, std::string error) {
    m_result = result;
    m_status = status;
    m_error = std::move(error);
    m_downloadProgress.store(1.0f, std::memory_order_relaxed);
    m_uploadProgress.store(1.0f, std::memory_order_relaxed);
    // Stored last with release order: a thread that reads true through IsDone() also sees the
    // result, status and error written above.
    m_done.store(true, std::memory_order_release);
}

} // namespace eng::net
