/*
 * Checks how screen presses become counts in a heat map grid, one byte per cell. Some tests feed
 * coordinates straight to the recorder, while others inject pointer input and run frames so that
 * the recorder picks the press up itself. Counting needs StartHeatMap first, which also begins
 * with an empty grid.
 */
#include "kit/ZVCore/Device/TouchCounterRecorder.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/codec/Hash.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/ui/Input.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace ZVCore {
namespace {

// The reference phone: 1080 x 1920, so a 5 x 10 grid has cells of 216 x 192 pixels.
class TouchCounterRecorderTest : public ::testing::Test {
protected:
    eng::test::CleanStaticsOnReferencePhone m_clean;
    eng::Engine m_engine;
    TouchCounterRecorder& m_recorder = eng::Object::Create("Recorder").AddComponent<TouchCounterRecorder>();

    // The cells that hold a count, as index -> count.
    [[nodiscard]] std::vector<std::pair<int, int>> Counted() const {
        // Cells are numbered row by row from the top left, five to a row, so index 27 is row 5,
        // column 2.
        std::vector<std::pair<int, int>> counted;
        const std::vector<std::uint8_t>& grid = m_recorder.GetGridCounterData();
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid[i] != 0) counted.emplace_back(int(i), int(grid[i]));
        return counted;
    }
    void Tap(float x, float y) {
        eng::Input& input = eng::Input::Get();
        // Press and release each get a frame of their own, so the press is seen as a press before
        // the pointer goes up again.
        input.InjectPointerDown(0, {x, y});
        m_engine.RunFrame(1.0 / 60.0);
        input.InjectPointerUp(0, {x, y});
        m_engine.RunFrame(1.0 / 60.0);
    }
};

TEST_F(TouchCounterRecorderTest, PressesLandInTheirCellAndPressesOffTheScreenAreIgnored) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    // The centre gives column 540 / 216 = 2 and row (1920 - 960) / 192 = 5, so index 5 * 5 + 2 =
    // 27. At y = 0 the row would be 1920 / 192 = 10, one past the last. At x = 1080 the column
    // would be 5, which unchecked would land in index 5, the start of row 1.
    const struct {
        const char* name;
        float x, y; // y from the bottom
        std::vector<std::pair<int, int>> counted;
    } cases[] = {
        {"top edge is row 0", 0.0f, 1920.0f, {{0, 1}}},
        {"top-right cell", 1079.0f, 1919.0f, {{4, 1}}},
        {"bottom-right cell", 1079.0f, 1.0f, {{49, 1}}},
        {"centre", 540.0f, 960.0f, {{27, 1}}},
        {"bottom edge (y = 0) is below the grid", 0.0f, 0.0f, {}},
        {"right edge is not the next row's first cell", 1080.0f, 1900.0f, {}},
        {"right of the screen", 1500.0f, 1000.0f, {}},
        {"left of the screen", -1.0f, 1000.0f, {}},
        {"above the screen", 10.0f, 2000.0f, {}},
        {"not a number", NaN, 1000.0f, {}},
    };
    for (const auto& c : cases) {
        // Starting again clears the previous case's count.
        m_recorder.StartHeatMap(false);
        m_recorder.RecordMousePress(c.x, c.y);
        EXPECT_EQ(Counted(), c.counted) << c.name;
    }
}

TEST_F(TouchCounterRecorderTest, RecordsThePrimaryPointerWhileOnAndNotForHtml) {
    Tap(540.0f, 960.0f);
    EXPECT_TRUE(m_recorder.GetGridCounterData().empty()) << "off until started";

    m_recorder.StartHeatMap(false);
    Tap(540.0f, 960.0f);
    Tap(540.0f, 960.0f);
    EXPECT_EQ(Counted(), (std::vector<std::pair<int, int>>{{27, 2}}));
    const std::string base64 = m_recorder.GetBase64();
    // Fifty cells are fifty bytes, and base64 turns each started group of three into four
    // characters: 17 * 4 = 68.
    EXPECT_EQ(base64.size(), 68u);
    EXPECT_EQ(eng::Base64Decode(base64), m_recorder.GetGridCounterData());

    m_recorder.StopHeatMap();
    Tap(540.0f, 960.0f);
    EXPECT_EQ(Counted(), (std::vector<std::pair<int, int>>{{27, 2}})) << "stopped; the grid stays";

    m_recorder.StartHeatMap(true);
    Tap(540.0f, 960.0f);
    EXPECT_TRUE(Counted().empty()) << "an HTML creative records its own presses";
}

TEST_F(TouchCounterRecorderTest, CountersWrapAndUpdateCounterMeasuresFromTheTop) {
    m_recorder.StartHeatMap(false);
    // A cell is an unsigned byte, so 255 is its highest count and one more press takes it back to
    // 0.
    for (int i = 0; i < 256; ++i)
        m_recorder.UpdateCounter(0.0f, 0.0f);
    EXPECT_TRUE(Counted().empty()) << "the 256th press wraps to 0";
    // Here y runs down from the top, so (0, 0) is cell 0. RecordMousePress measures from the
    // bottom and reaches the same cell with y = 1920.
    m_recorder.UpdateCounter(0.0f, 0.0f);
    EXPECT_EQ(Counted(), (std::vector<std::pair<int, int>>{{0, 1}}));

    m_recorder.ResetHeatMap();
    EXPECT_TRUE(Counted().empty());
    // A reset clears the counts but leaves recording on.
    EXPECT_TRUE(m_recorder.IsRecording());
}

TEST_F(TouchCounterRecorderTest, ValidatingClampsTheGridToOneCell) {
    m_recorder.m_recordGridSize = {0, -3};
    m_recorder.Validate();
    // Each axis is raised to at least 1 separately, and the grid is resized to match, here 1 * 1.
    EXPECT_EQ(m_recorder.m_recordGridSize, glm::ivec2(1, 1));
    EXPECT_EQ(m_recorder.GetGridCounterData().size(), 1u);
}

} // namespace
} // namespace ZVCore
