#include "kit/ZVCore/Device/TouchCounterRecorder.hpp"

#include "engine/codec/Hash.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Input.hpp"

#include <algorithm>
#include <cmath>

namespace ZVCore {

void TouchCounterRecorder::StartHeatMap(bool isHTML) {
    m_isHTML = isHTML;
    MakeZeroedGrid();
    m_startedHeatMap = true;
}

void TouchCounterRecorder::ResetHeatMap() {
    MakeZeroedGrid();
    m_base64.clear();
    m_startedHeatMap = true;
}

void TouchCounterRecorder::StopHeatMap() {
    m_startedHeatMap = false;
}

std::string TouchCounterRecorder::GetBase64() {
    m_base64 = eng::Base64Encode(m_gridCounterData);
    return m_base64;
}

void TouchCounterRecorder::RecordMousePress(float x, float y) {
    CountPress(x, static_cast<float>(eng::Device::Profile().screenHeight) - y);
}

void TouchCounterRecorder::UpdateCounter(float x, float y) {
    CountPress(x, y);
    (void)GetBase64();
}

void TouchCounterRecorder::Validate() {
    m_recordGridSize = glm::max(m_recordGridSize, glm::ivec2(1));
    MakeZeroedGrid();
}

void TouchCounterRecorder::OnUpdate() {
    if (!m_startedHeatMap || m_isHTML) return;
    const eng::Input* input = eng::Input::Find();
    if (!input || !input->WentDown(0)) return;
    const glm::vec2 position = input->Position(0);
    RecordMousePress(position.x, position.y);
    (void)GetBase64();
}

void TouchCounterRecorder::MakeZeroedGrid() {
    const int columns = std::max(m_recordGridSize.x, 1);
    const int rows = std::max(m_recordGridSize.y, 1);
    m_gridCounterData.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
}

void TouchCounterRecorder::CountPress(float x, float yTop) {
    const eng::DeviceProfile screen = eng::Device::Profile();
    if (screen.screenWidth <= 0 || screen.screenHeight <= 0) return;
    const int columns = m_recordGridSize.x;
    const int rows = m_recordGridSize.y;
    const float column =
        std::floor((static_cast<float>(columns) / static_cast<float>(screen.screenWidth)) * x);
    const float row = std::floor(yTop * (static_cast<float>(rows) / static_cast<float>(screen.screenHeight)));
    // Each axis on its own: a press right of the screen must not land in the next row's first cell.
    if (!(column >= 0.0f && column < static_cast<float>(columns) && row >= 0.0f &&
          row < static_cast<float>(rows)))
        return;
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    // A grid made for other dimensions (changed since the start) takes no press it cannot hold.
    if (index >= m_gridCounterData.size()) return;
    ++m_gridCounterData[index]; // 8 bits: 255 wraps to 0
}

} // namespace ZVCore
