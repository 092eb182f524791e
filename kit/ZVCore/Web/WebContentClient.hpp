// The HTTP client of the kit core's web loaders (images and resources): an engine service that owns an
// eng::net::HttpClient and polls it each frame before the updates. Needs eng_core and eng_net.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/net/HttpRequest.hpp"

#include <memory>
#include <string>

namespace ZVCore {

class WebContentClient final : public eng::EngineService {
public:
    explicit WebContentClient(eng::Engine& engine);
    ~WebContentClient() override;
    WebContentClient(const WebContentClient&) = delete;
    WebContentClient& operator=(const WebContentClient&) = delete;

    // The current engine's client, created on first use; null without an engine. Main thread only.
    [[nodiscard]] static WebContentClient* Current();

    // A plain GET; it moves on in the frame's poll and never blocks the frame.
    [[nodiscard]] std::shared_ptr<eng::net::HttpRequest> Get(std::string url);
    // Any exchange (method, body, headers); its completion callback runs in the frame's poll.
    std::shared_ptr<eng::net::HttpRequest> Send(eng::net::HttpRequestSpec spec);
    // Trust anchors (PEM file) for requests sent from now on; empty restores the system store.
    void SetCaFile(std::string path);

private:
    eng::Engine& m_engine;
    eng::net::HttpClient m_client;
    eng::SystemId m_poll = 0;
};

} // namespace ZVCore
