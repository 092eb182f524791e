// What the cross-promotion tests share: a scratch data folder, an engine on virtual time, save data in
// the core facade, the creative player's templates, and frames until a condition holds (with a
// millisecond of real time per frame for the loopback sockets).
#pragma once

#include "content/templates/KitTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/UIButton.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "tests/support/CleanStatics.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace ZVXPromo::test {

// The settings document the cross-promotion tests hand the settings manager (none until a test sets one).
class SettingsSource final : public ZVGameSettings::GameSettingsManager::IDelegate {
public:
    explicit SettingsSource(std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> start = nullptr)
        : document(std::move(start)) {}
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
        return document;
    }
};

// Presses the active button of that name under the root; false when there is none.
inline bool ClickButton(const eng::Object& root, std::string_view name) {
    for (eng::UIButton* button : eng::Object::FindAllOfType<eng::UIButton>()) {
        bool under = false;
        for (const eng::Object* up = &button->Owner(); up; up = up->Parent())
            under = under || up == &root;
        if (under && button->Owner().Name() == name && button->Owner().ActiveInHierarchy()) {
            button->Click();
            return true;
        }
    }
    return false;
}

class XPromoTest : public ::testing::Test {
protected:
    // The core facade with save data and, when given, the web-resource cache and the core UI (popups);
    // the creative player's stage templates.
    void StartCore(ZVCore::WebResourcesManager* web = nullptr, ZVCore::CoreUI* coreUI = nullptr,
                   ZVCore::NetworkSettingsManager* network = nullptr) {
        ASSERT_FALSE(m_scratch.Path().empty());
        eng::Folders::SetDataDir(m_scratch.Path());
        m_engine = std::make_unique<eng::Engine>(eng::EngineOptions{});
        ASSERT_TRUE(m_saveData.Initialise(nullptr));
        ZVCore::Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, coreUI,
                                                 network, web, nullptr, nullptr);
        content::RegisterXPromoTemplates();
    }
    void StopCore() {
        m_engine.reset();
        eng::Preferences::Reset();
        eng::Folders::Reset();
    }

    // The bytes of a small PNG file.
    std::string PngBytes() const {
        eng::Image image;
        image.width = 2;
        image.height = 1;
        image.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
        const std::string path = m_scratch.Path() + "/source.png";
        EXPECT_TRUE(eng::SavePng(image, path));
        return eng::Files::ReadText(path).value_or(std::string());
    }

    bool RunUntil(const std::function<bool()>& done) {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > cap) return false;
            m_engine->RunFrame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    eng::test::CleanStatics m_clean;
    eng::test::ScratchDir m_scratch{"zv-xpromo"};
    std::unique_ptr<eng::Engine> m_engine;
    ZVCore::SaveDataManager m_saveData;
};

} // namespace ZVXPromo::test
