// The queue tests' fixture: an engine on virtual time, a scratch data and assets folder, the test backend as
// both environments' host, a started Server, and a recorder of what the callers heard.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
#include "kit/ZVServer/Server/Request.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/Server.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/TestBackend.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZVServer::test {

using eng::test::TestBackend;
using eng::test::TestBackendPlayer;
using eng::test::TestBackendReply;
using Server::QueueStatus;
using Server::Request;
using Server::ResponseObjectHandler;
using ZVCore::Hashtable;
using ZVCore::Value;

// What the callers of one request heard, in order.
struct Heard {
    std::vector<std::string> events;
    std::vector<Hashtable> errors;
    std::vector<std::shared_ptr<ResponseObjectHandler>> answers;

    [[nodiscard]] bool Any() const { return !events.empty(); }
    [[nodiscard]] int ErrorCode() const { return errors.empty() ? 0 : errors.back().GetInt("code"); }
};

class CountingDelegate : public Server::Server::IDelegate {
public:
    eng::Template GetForceUpgradePopUp() override {
        ++popupAsks;
        return {};
    }
    int popupAsks = 0;
};

class QueueTest : public ::testing::Test {
protected:
    static constexpr std::int64_t NOW = 1'700'000'000'000;
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-queue-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::filesystem::create_directories(m_dir / "data");
        std::filesystem::create_directories(m_dir / "assets");
        eng::ResetAllStatics();
        eng::Folders::SetDataDir((m_dir / "data").string());
        eng::Preferences::Reset();
        // No baked caches: every answer comes from the backend.
        eng::Resources::SetAssetsRoot((m_dir / "assets").string());
        eng::Device::Edit(
            [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
        eng::EngineOptions options;
        options.epochMs = NOW;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        m_backend = TestBackend::Start();
        ASSERT_NE(m_backend, nullptr);
        Server::ServerEnvironment::SetLiveBaseURL(m_backend->BaseUrl());
        Server::ServerEnvironment::SetTestBaseURL(m_backend->BaseUrl() + "test/");
        HTTP::WebClient::Current()->SetCaFile(m_backend->CaFile());
    }

    void TearDown() override {
        // The server's routines live on the engine, whose client closes its connections before the
        // backend stops.
        m_server.reset();
        m_engine.reset();
        m_backend.reset();
        eng::Preferences::Reset();
        eng::Resources::Reset();
        eng::Folders::Reset();
        eng::ResetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    Server::Server& StartServer() {
        m_server = std::make_unique<Server::Server>();
        m_server->Initialise(&m_delegate);
        return *m_server;
    }

    // A player the backend knows, with its credentials in the client.
    TestBackendPlayer SignIn(const std::string& id = "p1") {
        TestBackendPlayer player = m_backend->AddPlayer(id);
        m_server->GetAuthPlayer().authPlayerId = player.id;
        m_server->GetAuthPlayer().authCreationKey = player.creationKey;
        return player;
    }

    static std::shared_ptr<Request> MakeRequest(std::string method, std::string endpoint,
                                                Hashtable args = {}) {
        auto request = std::make_shared<Request>();
        request->method = std::move(method);
        request->endpoint = std::move(endpoint);
        request->requestData.args = std::move(args);
        return request;
    }

    std::string Queue(const std::shared_ptr<Request>& request, Heard& heard, std::int64_t cacheTimeoutMs = 0,
                      float responseTimeoutSeconds = -1.0f, const std::string& tag = "") {
        return m_server->QueueRequest(
            request, "",
            [&heard, tag](const Hashtable& error) {
                heard.events.push_back(tag + "error");
                heard.errors.push_back(error);
            },
            [&heard, tag](const std::shared_ptr<ResponseObjectHandler>& answer) {
                heard.events.push_back(tag + "finished");
                heard.answers.push_back(answer);
            },
            [&heard, tag](const std::shared_ptr<ResponseObjectHandler>& answer) {
                heard.events.push_back(tag + "cache");
                heard.answers.push_back(answer);
            },
            cacheTimeoutMs, responseTimeoutSeconds);
    }

    // Frames of virtual time until the condition holds; a millisecond of real time per frame lets the
    // loopback exchange move. False when `virtualSeconds` ran out first.
    bool RunUntil(const std::function<bool()>& done, double virtualSeconds = 20.0) {
        const auto realCap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (double ran = 0.0; !done(); ran += FRAME) {
            if (ran > virtualSeconds || std::chrono::steady_clock::now() > realCap) return false;
            m_engine->RunFrame(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Frames of no time until the condition holds, for what waits only on a real exchange (a loaded
    // machine's loopback TLS can take seconds). False when the real-time cap ran out first.
    bool SettleWithoutTime(const std::function<bool()>& done,
                           std::chrono::seconds realCap = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + realCap;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            m_engine->RunFrame(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void RunFor(double virtualSeconds) {
        RunUntil([] { return false; }, virtualSeconds);
    }
    // A stall of real time without frames (the pause routines count it), then one frame.
    void Stall(double seconds) {
        m_engine->GetVirtualClock()->Advance(seconds);
        m_engine->RunFrame(FRAME);
    }

    [[nodiscard]] std::size_t CallCount(std::string_view method, std::string_view endpoint) const {
        return m_backend->Calls(method, endpoint).size();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<TestBackend> m_backend;
    CountingDelegate m_delegate;
    std::unique_ptr<Server::Server> m_server;
};

} // namespace ZVServer::test
