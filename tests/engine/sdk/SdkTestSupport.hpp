// A fresh engine on the reference device profile, stepped in 1/8 s frames, and a receiver object that
// records the platform messages it gets, with the frame and thread each came on.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace eng::test {

inline constexpr double SDK_DT = 0.125;

struct Received {
    std::string what; // "method(argument)", "focus(true)", "pause(false)"
    std::uint64_t frame;
    std::thread::id thread;
};

class Receiver final : public Component {
public:
    std::vector<Received> received;
    [[nodiscard]] std::vector<std::string> What() const {
        std::vector<std::string> out;
        for (const Received& r : received)
            out.push_back(r.what);
        return out;
    }

protected:
    void OnMessage(std::string_view method, std::string_view argument) override {
        Add(std::string(method) + "(" + std::string(argument) + ")");
    }
    void OnFocus(bool focused) override { Add(std::string("focus(") + (focused ? "true" : "false") + ")"); }
    void OnPause(bool paused) override { Add(std::string("pause(") + (paused ? "true" : "false") + ")"); }

private:
    void Add(std::string what) {
        received.push_back({std::move(what), Time::FrameCount(), std::this_thread::get_id()});
    }
};

class SdkTest : public testing::Test {
protected:
    void SetUp() override { Device::SetProfile(DeviceProfile{}); }
    void TearDown() override { ResetAllStatics(); }

    Receiver& MakeReceiver(const std::string& name) { return Object::Create(name).AddComponent<Receiver>(); }
    void Frames(int count) { m_engine.RunFrames(count, SDK_DT); }

    Engine m_engine;
};

} // namespace eng::test
