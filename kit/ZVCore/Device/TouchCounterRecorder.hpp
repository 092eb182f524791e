// Touch heat map of a cross-promotion creative: a grid of 8-bit press counters over the screen (row 0 at
// the top), filled from the primary pointer's presses while recording, and its Base64 text. Needs
// eng_core, eng_ui (pointer input), eng_device (screen size) and eng_codec (Base64).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Colour.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVCore {

class TouchCounterRecorder : public eng::Component {
public:
    // Editor-set. Columns, rows; each at least 1.
    glm::ivec2 m_recordGridSize{5, 10};
    // Editor display of the grid; nothing here reads them.
    bool m_enableDebug = true;
    eng::Colour m_cellColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fontSizeFactor = 0.5f;

    // Sets the mode, makes a zeroed grid and starts recording. An HTML creative records nothing here.
    void StartHeatMap(bool isHTML);
    // A zeroed grid, no Base64 text, recording on; the mode stays.
    void ResetHeatMap();
    void StopHeatMap();
    // Refreshes the Base64 text of the grid and returns it.
    std::string GetBase64();

    // Counts a press at (x, y) in screen pixels, y from the bottom. A press outside the screen is ignored.
    void RecordMousePress(float x, float y);
    // The same with y from the top, then refreshes the Base64 text.
    void UpdateCounter(float x, float y);
    // What validating the component in the editor does: dimensions clamped to at least 1, a zeroed grid.
    void Validate();

    [[nodiscard]] const std::vector<std::uint8_t>& GetGridCounterData() const noexcept {
        return m_gridCounterData;
    }
    [[nodiscard]] bool IsRecording() const noexcept { return m_startedHeatMap; }

protected:
    void OnUpdate() override;

private:
    void MakeZeroedGrid();
    // Counts a press at (x, yTop), yTop from the top of the screen.
    void CountPress(float x, float yTop);

    std::string m_base64;
    std::vector<std::uint8_t> m_gridCounterData;
    bool m_startedHeatMap = false;
    bool m_isHTML = false;
};

} // namespace ZVCore
