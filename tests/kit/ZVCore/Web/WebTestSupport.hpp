// Shared set-up of the web loader tests: clean statics, a fresh data folder, a loopback server and an
// engine on virtual time. The only real waiting is a millisecond per frame for the socket.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "tests/support/TestHttpServer.hpp"

#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ZVCore::test {

inline constexpr double FRAME_DT = 1.0 / 60.0;

class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetAllStatics();
        ASSERT_FALSE(m_dir.empty());
        eng::Folders::SetDataDir(m_dir);
        m_server = eng::test::TestHttpServer::StartPlain();
        ASSERT_NE(m_server, nullptr);
        StartEngine(std::nullopt);
    }

    void TearDown() override {
        m_engine.reset();
        m_server.reset();
        eng::ResetAllStatics();
        eng::Folders::Reset();
    }

    // A new engine (the old one goes first), optionally with its device clock at `epochMs`.
    void StartEngine(std::optional<std::int64_t> epochMs) {
        m_engine.reset();
        eng::EngineOptions options;
        options.epochMs = epochMs;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
    }

    // Frames until the condition holds; the cap only stops a broken test.
    bool RunFramesUntil(const std::function<bool()>& done, double dt = FRAME_DT) {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > cap) return false;
            m_engine->RunFrame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    [[nodiscard]] std::size_t RequestsFor(std::string_view path) const {
        std::size_t count = 0;
        for (const eng::test::TestHttpSeen& seen : m_server->Received())
            if (seen.path == path) ++count;
        return count;
    }

    // The PNG file bytes of a small image whose first pixel is `red`.
    [[nodiscard]] std::string PngBytes(std::uint8_t red) const {
        eng::Image image;
        image.width = 2;
        image.height = 1;
        image.rgba = {red, 0, 0, 255, 0, 0, 255, 255};
        const std::string path = m_dir + "/source.png";
        EXPECT_TRUE(eng::SavePng(image, path));
        return eng::Files::ReadText(path).value_or(std::string());
    }

    eng::test::ScratchDir m_scratch{"zv-web"};
    const std::string& m_dir = m_scratch.Path();
    std::unique_ptr<eng::test::TestHttpServer> m_server;
    std::unique_ptr<eng::Engine> m_engine;
};

} // namespace ZVCore::test
