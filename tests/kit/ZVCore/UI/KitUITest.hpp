// A fresh engine on a fixed phone screen with clean kit statics, and the core area wired to a CoreUI
// whose interface holds a canvas, so popups have somewhere to go.
#pragma once

#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/ui/Canvas.hpp"

#include <gtest/gtest.h>

namespace ZVCore::test {

class KitUITest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 60.0;

    // The core area with a CoreUI configured by an interface component; with `withCanvas` the interface
    // holds a canvas (on a child of a "UI" root).
    CoreUIInterface& WireCore(bool withCanvas = true) {
        eng::Object& root = eng::Object::Create("CoreUIRoot");
        CoreUIInterface& ui = root.AddComponent<CoreUIInterface>();
        if (withCanvas) ui.m_canvas = MakeCanvas();
        m_coreUI.Initialise(&ui);
        m_network.Initialise(&ui);
        Umbrella::InitialiseCoreUmbrella(nullptr, &m_queue, nullptr, nullptr, nullptr, &m_coreUI, &m_network,
                                         nullptr, nullptr, nullptr);
        return ui;
    }

    static eng::Canvas& MakeCanvas(const char* name = "Canvas") {
        eng::Object& parent = eng::Object::Create("UI");
        return eng::Object::Create(name, &parent).AddComponent<eng::Canvas>();
    }

    static void SetAirplaneMode(bool on) {
        eng::Device::Edit([on](eng::DeviceProfile& profile) {
            profile.reachability = on ? eng::Reachability::None : eng::Reachability::LocalNetwork;
        });
    }

    void Frame() { m_engine.RunFrame(DT); }
    void Frames(int count) { m_engine.RunFrames(count, DT); }

    // Statics are clean before anything below is made, and again after everything went.
    eng::test::CleanStaticsOnReferencePhone m_clean;
    EventsQueue m_queue;
    CoreUI m_coreUI;
    NetworkSettingsManager m_network;
    // Last, so its objects go first.
    eng::Engine m_engine;
};

} // namespace ZVCore::test
