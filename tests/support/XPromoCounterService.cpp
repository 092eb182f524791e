/*
 * Runs an HTTPS server whose PUT handlers log the body and answer with the reply set for their
 * path. Start makes the certificates first, because the server is started from them, and gives up
 * with null if either step fails. Handlers and test share the two lists under m_mutex.
 */
#include "tests/support/XPromoCounterService.hpp"

namespace eng::test {

std::unique_ptr<XPromoCounterService> XPromoCounterService::Start() {
    std::unique_ptr<XPromoCounterService> service(new XPromoCounterService());
    service->m_certs = TestCertificates::Create();
    if (!service->m_certs) return nullptr;
    service->m_server = TestHttpServer::StartTls(*service->m_certs);
    if (!service->m_server) return nullptr;
    for (const char* path : {"read", "write", "creative-read"})
        service->Route(path);
    return service;
}

void XPromoCounterService::Route(const std::string& path) {
    // The handler keeps `this`, so the object must not move; Start therefore hands it out by
    // unique_ptr.
    m_server->Route("PUT", "/" + path, [this, path](const TestHttpSeen& seen) {
        const std::lock_guard lock(m_mutex);
        m_bodies.emplace_back(path, seen.body);
        for (const auto& [name, reply] : m_replies)
            if (name == path) return reply;
        return TestHttpReply::Text("{}");
    });
}

std::string XPromoCounterService::BaseUrl() const {
    return m_server->Url("/");
}

std::string XPromoCounterService::CaFile() const {
    return m_certs->CaFile().string();
}

void XPromoCounterService::SetReply(const std::string& path, TestHttpReply reply) {
    const std::lock_guard lock(m_mutex);
    // Removing the old entry first matters, because the handler takes the first match.
    std::erase_if(m_replies, [&](const auto& entry) { return entry.first == path; });
    m_replies.emplace_back(path, std::move(reply));
}

std::vector<std::string> XPromoCounterService::Bodies(const std::string& path) const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> bodies;
    for (const auto& [name, body] : m_bodies)
        if (name == path) bodies.push_back(body);
    return bodies;
}

} // namespace eng::test
