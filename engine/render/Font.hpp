// A TrueType font for the overlay (stb_truetype): metrics, line breaking and glyph atlas pages, one set per
// pixel size, filled on demand. CPU only, so text can be measured with no window or GL context.
#pragma once

#include "engine/render/PixelRect.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

inline constexpr const char* DEFAULT_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

enum class HorizontalAlign : std::uint8_t { Left, Centre, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextLayoutOptions {
    float size = 24.0f; // pixels per em
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true; // break lines at spaces to fit the box width (a zero width box never wraps)
};

// One glyph to draw: y-up pixel corners, and the matching corners on its atlas page (v grows down the page,
// so uvMin is at the glyph's top left).
struct GlyphQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    int page = 0;
};

// Single-channel glyph coverage. version rises whenever glyphs are added, so a GPU copy knows it is stale.
struct FontPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    std::uint64_t version = 0;
};

class Font {
public:
    // Null when the file is missing or not a font.
    [[nodiscard]] static std::shared_ptr<Font> LoadFile(const std::string& path);
    [[nodiscard]] static std::shared_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    [[nodiscard]] float LineHeight(float size) const;
    // Width of the widest line and the height of all lines; maxWidth > 0 wraps at spaces.
    [[nodiscard]] glm::vec2 Measure(std::string_view utf8, float size, float maxWidth = 0.0f) const;
    // Appends the quads of text laid out in box, rasterising glyphs not yet on a page.
    void Layout(std::string_view utf8, const PixelRect& box, const TextLayoutOptions& options,
                std::vector<GlyphQuad>& out);

    [[nodiscard]] int PageCount() const;
    [[nodiscard]] const FontPage& Page(int index) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
