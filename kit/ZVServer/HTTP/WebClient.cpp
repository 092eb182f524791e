/*
 * Ties an HTTP client to the engine: registers its poll as a PreUpdate system and passes requests
 * on to it.
 */
#include "kit/ZVServer/HTTP/WebClient.hpp"

#include <utility>

namespace HTTP {

WebClient::WebClient(eng::Engine& engine) : m_engine(engine) {
    m_poll = m_engine.AddSystem(eng::Phase::PreUpdate, "HTTP.WebClient", [this] { m_client.Poll(); });
}

WebClient::~WebClient() {
    // The poll captures this, so it must be gone before m_client is destroyed.
    m_engine.RemoveSystem(m_poll);
}

WebClient* WebClient::Current() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? &engine->Service<WebClient>() : nullptr;
}

std::shared_ptr<eng::net::HttpRequest> WebClient::Send(eng::net::HttpRequestSpec spec) {
    return m_client.Send(std::move(spec));
}

void WebClient::SetCaFile(std::string path) {
    m_client.SetCaFile(std::move(path));
}

} // namespace HTTP
