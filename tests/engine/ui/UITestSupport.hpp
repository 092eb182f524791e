// A fresh engine on a fixed device screen, and builders for canvases and rectangles.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIRect.hpp"

#include <gtest/gtest.h>

#include <string>

namespace eng::test {

// Resets the safe area to the full screen, so a test that wants an inset must edit it after this
// call. Canvases that already exist need a Refresh to follow.
inline void SetScreen(int width, int height) {
    Device::Edit([&](DeviceProfile& profile) {
        profile.screenWidth = width;
        profile.screenHeight = height;
        profile.safeArea = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    });
}

class UITest : public testing::Test {
protected:
    static constexpr double DT = 1.0 / 60.0;

    void SetUp() override {
        // Starts from a default profile, because SetScreen edits the current one and leaves its
        // other fields as they were.
        Device::SetProfile(DeviceProfile{});
        SetScreen(1080, 1920);
    }
    // The device profile is global and would otherwise carry over into the next test.
    void TearDown() override { Device::Reset(); }

    Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        Canvas& canvas = Object::Create(name).AddComponent<Canvas>();
        canvas.SetSortingOrder(sortingOrder);
        return canvas;
    }

    // A rectangle under `parent` with point anchors at `anchor`.
    static UIRect& MakeRect(Object& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                            glm::vec2 position = glm::vec2{0.0f}) {
        UIRect& rect = UIRect::Of(Object::Create(name, &parent));
        rect.SetAnchors(anchor, anchor);
        // With both anchors on one point the anchor span is zero, so the size delta is the full
        // size.
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        return rect;
    }

    static void ExpectRect(const PixelRect& actual, const PixelRect& expected, const std::string& where) {
        EXPECT_NEAR(actual.x, expected.x, 0.01f) << where;
        EXPECT_NEAR(actual.y, expected.y, 0.01f) << where;
        EXPECT_NEAR(actual.width, expected.width, 0.01f) << where;
        EXPECT_NEAR(actual.height, expected.height, 0.01f) << where;
    }

    // A member, so it is constructed before SetUp sets the device profile and destroyed after
    // TearDown resets it.
    Engine m_engine;
};

} // namespace eng::test
