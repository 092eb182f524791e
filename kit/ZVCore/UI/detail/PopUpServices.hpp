// What the popups need from the facade's areas (core canvas, network state, audio, analytics), kept in
// one place so the UI code does not depend on how those areas are reached. Internal to zv_core.
#pragma once

#include <memory>
#include <string>

namespace eng {
class Canvas;
}
namespace ZVAnalytics::Analytics {
class PlayerPopupSchema;
}

namespace ZVCore::detail {

// The core canvas popups go under; null without the core area or a canvas.
[[nodiscard]] eng::Canvas* CoreCanvas();
// Registers `canvas` as the core canvas; false without the core area.
bool RegisterCoreCanvas(eng::Canvas* canvas);
[[nodiscard]] bool IsInAirplaneMode();
// The sound list's negative-button clip on the effects channel (nothing without the audio area).
void PlayButtonNegative();

// The popup's open analytics event: opened (its key, -1 without analytics), joined by key, closed by key.
[[nodiscard]] int OpenPopupEvent(const std::string& popupType);
[[nodiscard]] std::shared_ptr<ZVAnalytics::Analytics::PlayerPopupSchema> JoinPopupEvent(int key);
void ClosePopupEvent(int key);

} // namespace ZVCore::detail
