// A fresh engine with clean statics, the core area wired to in-memory save data, and optionally a remote
// settings document whose audio switches a test sets. Shared by the audio, haptics and localisation tests.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVCore::test {

class KitServiceTest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 60.0;

    void SetUp() override {
        ASSERT_TRUE(m_saveData.Initialise(nullptr));
        Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
    }
    void TearDown() override { eng::Resources::Reset(); }

    // Registers the settings area with a document; `present` false leaves out its audio section.
    std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> UseRemoteAudio(bool music, bool sfx,
                                                                               bool present = true) {
        m_remote.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        if (present) {
            m_remote.document->audioSettings->enableMusic = music;
            m_remote.document->audioSettings->enableSFX = sfx;
        } else {
            m_remote.document->audioSettings = nullptr;
        }
        m_settings.Initialise(&m_remote);
        Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
        return m_remote.document;
    }

    // A button in the middle of the reference screen, with `tag`.
    static eng::Object& MakeButton(const std::string& tag) {
        eng::Canvas& canvas = eng::Object::Create("Canvas").AddComponent<eng::Canvas>();
        eng::UIRect& rect = eng::UIRect::Of(eng::Object::Create("Button", &canvas.Owner()));
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetSizeDelta({300.0f, 120.0f});
        rect.Owner().AddComponent<eng::UIImage>();
        rect.Owner().AddComponent<eng::UIButton>();
        rect.Owner().SetTag(tag);
        return rect.Owner();
    }
    // Presses the screen's middle (over MakeButton's button) for one frame, then releases it.
    void PressMiddle() {
        eng::Input::Get().InjectPointerDown(0, {540.0f, 960.0f});
        Frames(1);
        eng::Input::Get().InjectPointerUp(0, {540.0f, 960.0f});
        Frames(1);
    }

    void Frames(int count) { m_engine.RunFrames(count, DT); }
    void RunFor(double seconds) { m_engine.RunFor(seconds, DT); }

    eng::test::CleanStaticsOnReferencePhone m_clean;
    struct RemoteDocument final : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    } m_remote;
    ZVGameSettings::GameSettingsManager m_settings;
    // Closed: it keeps values in memory.
    eng::KeyValueStore m_store;
    SaveDataManager m_saveData{m_store};
    // Last, so its objects go first.
    eng::Engine m_engine;
};

} // namespace ZVCore::test
