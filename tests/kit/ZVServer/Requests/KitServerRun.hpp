// One run of the kit's backend client for tests: an engine on virtual time, save data, the core and
// server facade areas and an initialised Server, all keeping their files in a scratch folder that several
// runs of one test share (so a second run finds what the first one stored). Optionally aimed at the test
// backend.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"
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
#include <vector>

namespace ZVCore {
class CoreUI;
class WebResourcesManager;
} // namespace ZVCore

namespace ZVServer::test {

// A folder removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-player-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

class KitServerRun {
public:
    static constexpr double DT = 1.0 / 30.0;
    static constexpr const char* DEVICE_ID = "device-1";

    // Without a backend the base URL names no host: requests wait in the queue as long as no frame runs.
    // With a core UI the core area has a canvas for popups; with a web-resource cache the core area
    // caches resources in it.
    explicit KitServerRun(const std::filesystem::path& dataDir,
                          const eng::test::TestBackend* backend = nullptr, ZVCore::CoreUI* coreUI = nullptr,
                          ZVCore::WebResourcesManager* web = nullptr)
        : m_statics(dataDir), m_deviceObject(eng::Object::Create(ZVCore::DeviceSettingsManager::OBJECT_NAME)),
          m_device(m_deviceObject.AddComponent<ZVCore::DeviceSettingsManager>()) {
        if (backend) {
            Server::ServerEnvironment::SetLiveBaseURL(backend->BaseUrl());
            if (HTTP::WebClient* web = HTTP::WebClient::Current()) web->SetCaFile(backend->CaFile());
        }
        EXPECT_TRUE(saveData.Initialise(nullptr));
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, nullptr, nullptr, &m_device, nullptr, coreUI,
                                                 nullptr, web, nullptr, nullptr);
        server.Initialise(nullptr);
    }

    // As the app quits: save data and credentials reach the store, which is committed.
    ~KitServerRun() {
        if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) core->SaveBucketData();
    }

    // Registers the server area with the given player handler and A/B groups (both may be null).
    void RegisterServerArea(Player::PlayerHandler* handler, ClientAB::ClientABTestSystem* groups) {
        ZVCore::Umbrella::InitialiseServerUmbrella(&server, groups, handler);
    }

    [[nodiscard]] ZVCore::DeviceSettingsManager* Device() noexcept { return &m_device; }
    [[nodiscard]] static ZVCore::Umbrella::CoreAccess& Core() { return *ZVCore::Umbrella::Core(); }

    // Frames until `done` holds; answers come over a real local socket, so this is bounded in real time
    // (reached only when the test fails).
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > limit) return false;
            engine.RunFrame(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The queue items in the order they were queued.
    [[nodiscard]] std::vector<std::shared_ptr<Server::QueueItem>> Queued() const {
        std::vector<std::shared_ptr<Server::QueueItem>> items;
        for (auto& [key, item] : server.GetRequestQueue().Snapshot())
            if (item) items.push_back(item);
        return items;
    }

private:
    // Clean statics and a data folder of the test's own before anything is made; the store is committed
    // and forgotten after everything went.
    struct Statics {
        explicit Statics(const std::filesystem::path& dataDir) {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dataDir.string());
            eng::Device::Edit([](eng::DeviceProfile& profile) {
                profile.uniqueId = DEVICE_ID;
                profile.language = "fr";
            });
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    } m_statics;

public:
    eng::Engine engine;

private:
    eng::Object& m_deviceObject;
    ZVCore::DeviceSettingsManager& m_device;

public:
    ZVCore::SaveDataManager saveData;
    Server::Server server;
};

} // namespace ZVServer::test
