// The font UI text is measured with: DejaVu Sans, loaded once (null when the file is missing). Internal to
// eng_ui; main thread only.
#pragma once

#include "engine/render/Font.hpp"

#include <memory>

namespace eng::detail {

[[nodiscard]] inline Font* SharedUIFont() {
    static const std::shared_ptr<Font> font = Font::LoadFile(DEFAULT_FONT_PATH);
    return font.get();
}

} // namespace eng::detail
