/*
 * Registers an HTTP client's polling with the engine for as long as the service lives, and
 * forwards requests to that client.
 */
#include "kit/ZVCore/Web/WebContentClient.hpp"

#include <utility>

namespace ZVCore {

WebContentClient::WebContentClient(eng::Engine& engine) : m_engine(engine) {
    // The callback captures this object, so the registration must not outlive it; the destructor
    // removes it by the stored id.
    m_poll =
        m_engine.AddSystem(eng::Phase::PreUpdate, "ZVCore.WebContentClient", [this] { m_client.Poll(); });
}

WebContentClient::~WebContentClient() {
    m_engine.RemoveSystem(m_poll);
}

WebContentClient* WebContentClient::Current() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? &engine->Service<WebContentClient>() : nullptr;
}

std::shared_ptr<eng::net::HttpRequest> WebContentClient::Get(std::string url) {
    return m_client.Send(eng::net::HttpRequestSpec::Make("GET", std::move(url)));
}

std::shared_ptr<eng::net::HttpRequest> WebContentClient::Send(eng::net::HttpRequestSpec spec) {
    return m_client.Send(std::move(spec));
}

void WebContentClient::SetCaFile(std::string path) {
    m_client.SetCaFile(std::move(path));
}

} // namespace ZVCore
