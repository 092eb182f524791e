// The engine's one HTTP client for the web-request wrapper: an engine service that owns an
// eng::net::HttpClient and polls it each frame before the updates. Needs eng_core and eng_net.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/net/HttpRequest.hpp"

#include <memory>
#include <string>

namespace HTTP {

class WebClient final : public eng::EngineService {
public:
    explicit WebClient(eng::Engine& engine);
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The current engine's client, created on first use; null without an engine. Main thread only.
    [[nodiscard]] static WebClient* Current();

    // Starts the exchange; it moves on in the frame's poll and never blocks the frame.
    [[nodiscard]] std::shared_ptr<eng::net::HttpRequest> Send(eng::net::HttpRequestSpec spec);
    // Trust anchors (PEM file) for requests sent from now on; empty restores the system store.
    void SetCaFile(std::string path);

    [[nodiscard]] eng::net::HttpClient& Client() noexcept { return m_client; }

private:
    eng::Engine& m_engine;
    eng::net::HttpClient m_client;
    eng::SystemId m_poll = 0;
};

} // namespace HTTP
