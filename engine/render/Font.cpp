/*
 * Turns UTF-8 text into textured quads, using stb_truetype for metrics and bitmaps. Text is
 * decoded to codepoints, mapped to glyph indices and broken into lines, all in font units, so one
 * scale factor converts the result to pixels. Measuring stops there. Layout goes on to place each
 * glyph and fetches its bitmap from an atlas that is filled on demand and kept per whole pixel
 * size. Atlases of all sizes draw their pages from one list that only grows, so a page index in a
 * quad stays valid for the font's life. Quad positions have y up, bitmaps have y down.
 */
#include "engine/render/Font.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include <stb_truetype.h>

namespace eng {
namespace {

// Glyphs are rasterised at whole pixel sizes up to this; larger text scales the biggest bitmaps.
constexpr int MAX_ATLAS_SIZE = 160;
// Blank texels right of and below each bitmap, so filtering a scaled glyph does not pick up its
// neighbour.
constexpr int GLYPH_PADDING = 1;

// Decodes UTF-8, turning malformed bytes into U+FFFD so bad text still lays out.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, so a sequence cut off at the end
        // counts as malformed.
        bool valid = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            // Each continuation byte adds six low bits: E2 82 AC starts as 0x2, becomes 0x82, then
            // 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a good character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        // Well-formed sequences that name no character are consumed whole and give a single
        // U+FFFD.
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        out.push_back(cp > 0x10FFFF || surrogate ? char32_t{0xFFFD} : cp);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

// Where one glyph's bitmap lies in the pages and how it sits on the pen, in pixels of the whole
// size it was rasterised at. Layout scales these to the requested size.
struct Glyph {
    int page = -1; // -1: nothing to draw (space, or too big for a page)
    int atlasX = 0;
    int atlasY = 0;
    int width = 0;
    int height = 0;
    int offsetX = 0; // bitmap corner relative to the pen, y down
    int offsetY = 0;
};

// Packing state for one pixel size. Glyphs fill shelves from left to right, and each shelf is as
// tall as its tallest cell. Only the newest page takes new glyphs. A side of 0 marks an atlas not
// set up yet.
struct SizeAtlas {
    int side = 0;
    int page = -1;
    int cursorX = 0;
    int cursorY = 0;
    int shelfHeight = 0;
    std::unordered_map<int, Glyph> glyphs;
};

// Half-open range into the parallel glyph and codepoint arrays, without its newline or trailing
// spaces.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f; // font units
};

} // namespace

struct Font::Impl {
    // The font info points into this buffer, so it must stay unchanged and live as long as the
    // info does.
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    float ascent = 0.0f;
    float lineHeight = 0.0f; // font units
    std::map<int, SizeAtlas> sizes;
    std::vector<FontPage> pages;

    [[nodiscard]] float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }

    [[nodiscard]] float Advance(int glyph) const {
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        return static_cast<float>(advance);
    }

    [[nodiscard]] float Kern(int left, int right) const {
        return static_cast<float>(stbtt_GetGlyphKernAdvance(&info, left, right));
    }

    // Glyph indices for the text; newlines stay as -1 markers, other control characters are dropped.
    void Shape(std::string_view utf8, std::vector<int>& glyphs, std::vector<char32_t>& codepoints) const {
        // Both arrays grow together or not at all, so one index serves both. Line breaking relies
        // on this to test codepoints while measuring glyphs.
        for (char32_t cp : DecodeUtf8(utf8)) {
            if (cp == U'\t') cp = U' ';
            if (cp == U'\n') {
                glyphs.push_back(-1);
            } else if (cp < 0x20 || cp == 0x7F) {
                continue;
            } else {
                glyphs.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(cp)));
            }
            codepoints.push_back(cp);
        }
    }

    // Kerning counts only between glyphs inside the range, so a line's first glyph is not kerned
    // against the previous line. The range must hold no newline marker, as -1 is no glyph index.
    [[nodiscard]] float Width(const std::vector<int>& glyphs, std::size_t begin, std::size_t end) const {
        float width = 0.0f;
        for (std::size_t i = begin; i < end; ++i)
            width += Advance(glyphs[i]) + (i > begin ? Kern(glyphs[i - 1], glyphs[i]) : 0.0f);
        return width;
    }

    // Greedy breaking: at newlines, and where a line would pass maxWidth at its last space (or inside a word
    // that is wider than the whole line on its own).
    [[nodiscard]] std::vector<Line> BreakLines(const std::vector<int>& glyphs,
                                               const std::vector<char32_t>& cps, float maxWidth) const {
        // With advances of 10, no kerning and a limit of 35, "ab cd" reaches x = 30 after the
        // space. The 'c' would make 40, so "ab" is emitted with width 20 and the next line starts
        // at 'c' with x = 0. A limit of 0 turns wrapping off.
        std::vector<Line> lines;
        const auto emit = [&](std::size_t begin, std::size_t end) {
            while (end > begin && cps[end - 1] == U' ')
                --end;
            lines.push_back({begin, end, Width(glyphs, begin, end)});
        };
        std::size_t lineBegin = 0;
        std::size_t lastSpace = SIZE_MAX;
        float x = 0.0f;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (cps[i] == U'\n') {
                emit(lineBegin, i);
                lineBegin = i + 1;
                lastSpace = SIZE_MAX;
                x = 0.0f;
                continue;
            }
            float advance = Advance(glyphs[i]) + (i > lineBegin ? Kern(glyphs[i - 1], glyphs[i]) : 0.0f);
            // A space never starts a new line: it may hang past the limit, since emit trims it.
            // The first glyph of a line is always accepted, so a limit narrower than one glyph
            // still makes progress.
            if (cps[i] != U' ' && maxWidth > 0.0f && i > lineBegin && x + advance > maxWidth) {
                if (lastSpace != SIZE_MAX) {
                    emit(lineBegin, lastSpace);
                    lineBegin = lastSpace + 1;
                } else {
                    emit(lineBegin, i);
                    lineBegin = i;
                }
                while (lineBegin < i && cps[lineBegin] == U' ')
                    ++lineBegin;
                lastSpace = SIZE_MAX;
                // The glyphs carried over to the new line are measured again, and the current
                // advance loses its kerning if it now comes first.
                x = Width(glyphs, lineBegin, i);
                advance = Advance(glyphs[i]) + (i > lineBegin ? Kern(glyphs[i - 1], glyphs[i]) : 0.0f);
            }
            if (cps[i] == U' ') lastSpace = i;
            x += advance;
        }
        // Text ending in a newline gets an empty last line here, which counts towards the height.
        if (!glyphs.empty()) emit(lineBegin, glyphs.size());
        return lines;
    }

    // The page side grows with the glyph size, as a power of two: size 20 gives 320, rounded up to
    // 512, while size 160 would give 4096 and is held at 2048.
    [[nodiscard]] SizeAtlas& Atlas(int pixelSize) {
        SizeAtlas& atlas = sizes[pixelSize];
        if (atlas.side == 0)
            atlas.side =
                std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(pixelSize * 16))), 256, 2048);
        return atlas;
    }

    int NewPage(int side) {
        FontPage page;
        page.width = side;
        page.height = side;
        page.coverage.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
        page.version = 1;
        pages.push_back(std::move(page));
        return static_cast<int>(pages.size()) - 1;
    }

    // Returns the cached glyph or packs a new one. Glyphs without a bitmap are cached too, with
    // page -1, so they are looked at once. The returned reference survives later insertions, as an
    // unordered_map does not move its elements.
    const Glyph& Rasterise(int pixelSize, int glyphIndex) {
        SizeAtlas& atlas = Atlas(pixelSize);
        if (const auto found = atlas.glyphs.find(glyphIndex); found != atlas.glyphs.end())
            return found->second;

        Glyph glyph;
        const float scale = Scale(static_cast<float>(pixelSize));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
        const int width = x1 - x0;
        const int height = y1 - y0;
        const int cellWidth = width + GLYPH_PADDING;
        const int cellHeight = height + GLYPH_PADDING;
        if (width > 0 && height > 0 && cellWidth < atlas.side && cellHeight < atlas.side) {
            if (atlas.page >= 0 && atlas.cursorX + cellWidth > atlas.side) {
                atlas.cursorX = 0;
                atlas.cursorY += atlas.shelfHeight;
                atlas.shelfHeight = 0;
            }
            // Checked after the shelf change above, because moving down a shelf may be what runs
            // out of height. The full page stays in the list for the glyphs already on it.
            if (atlas.page < 0 || atlas.cursorY + cellHeight > atlas.side) {
                atlas.page = NewPage(atlas.side);
                atlas.cursorX = 0;
                atlas.cursorY = 0;
                atlas.shelfHeight = 0;
            }
            // Taken only after NewPage, whose push_back may move every page.
            FontPage& page = pages[static_cast<std::size_t>(atlas.page)];
            glyph = {atlas.page, atlas.cursorX, atlas.cursorY, width, height, x0, y0};
            const std::size_t at = static_cast<std::size_t>(glyph.atlasY) * page.width + glyph.atlasX;
            stbtt_MakeGlyphBitmap(&info, page.coverage.data() + at, width, height, page.width, scale, scale,
                                  glyphIndex);
            // Rises with each bitmap written, so a holder of a copy can tell that it is out of
            // date.
            ++page.version;
            atlas.cursorX += cellWidth;
            atlas.shelfHeight = std::max(atlas.shelfHeight, cellHeight);
        }
        return atlas.glyphs.emplace(glyphIndex, glyph).first->second;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return FromBytes(std::move(bytes));
}

// Returns null when the data is too short, does not parse as a font or has no positive line
// height. For a font collection the first font is used.
std::shared_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < 64) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    const int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || stbtt_InitFont(&impl->info, impl->bytes.data(), offset) == 0) return nullptr;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &lineGap);
    impl->ascent = static_cast<float>(ascent);
    // Descent is normally negative, so subtracting it adds the depth below the baseline: 1900,
    // -500 and a gap of 100 give 2500.
    impl->lineHeight = static_cast<float>(ascent - descent + lineGap);
    if (impl->lineHeight <= 0.0f) return nullptr;
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

float Font::LineHeight(float size) const {
    return size > 0.0f ? m_impl->lineHeight * m_impl->Scale(size) : 0.0f;
}

// Uses the same line breaking as Layout but rasterises nothing. Trailing spaces do not count
// towards the width.
glm::vec2 Font::Measure(std::string_view utf8, float size, float maxWidth) const {
    // Written as a negation so that a NaN size is turned away as well.
    if (!(size > 0.0f) || utf8.empty()) return glm::vec2{0.0f};
    std::vector<int> glyphs;
    std::vector<char32_t> cps;
    m_impl->Shape(utf8, glyphs, cps);
    const float scale = m_impl->Scale(size);
    const std::vector<Line> lines =
        m_impl->BreakLines(glyphs, cps, maxWidth > 0.0f ? maxWidth / scale : 0.0f);
    float widest = 0.0f;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    return {widest * scale, static_cast<float>(lines.size()) * LineHeight(size)};
}

// Appends to `out` without clearing it. Nothing is clipped: text larger than the box runs past its
// edges.
void Font::Layout(std::string_view utf8, const PixelRect& box, const TextLayoutOptions& options,
                  std::vector<GlyphQuad>& out) {
    if (!(options.size > 0.0f) || !std::isfinite(options.size) || utf8.empty()) return;
    std::vector<int> glyphs;
    std::vector<char32_t> cps;
    m_impl->Shape(utf8, glyphs, cps);
    const float scale = m_impl->Scale(options.size);
    const float wrapWidth = options.wrap && box.width > 0.0f ? box.width / scale : 0.0f;
    const std::vector<Line> lines = m_impl->BreakLines(glyphs, cps, wrapWidth);

    const int pixelSize = std::clamp(static_cast<int>(std::lround(options.size)), 1, MAX_ATLAS_SIZE);
    // Makes up for the whole-pixel bitmap size: 14.4 uses the size 14 bitmaps enlarged by about
    // 1.03, and 320 uses those of 160 doubled.
    const float bitmapScale = options.size / static_cast<float>(pixelSize);
    const float lineHeight = LineHeight(options.size);
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight;
    float blockTop = box.Top();
    // box.y is the bottom edge. With y = 100, height 60 and a block of 20, the top lands at 140,
    // leaving 20 above and below.
    if (options.vertical == VerticalAlign::Middle) blockTop = box.y + (box.height + blockHeight) * 0.5f;
    if (options.vertical == VerticalAlign::Bottom) blockTop = box.y + blockHeight;

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const float width = line.width * scale;
        float penX = box.x;
        if (options.horizontal == HorizontalAlign::Centre) penX = box.x + (box.width - width) * 0.5f;
        if (options.horizontal == HorizontalAlign::Right) penX = box.Right() - width;
        penX = std::round(penX);
        const float baseline =
            std::round(blockTop - m_impl->ascent * scale - static_cast<float>(l) * lineHeight);

        float pen = 0.0f; // font units from the line start
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += m_impl->Kern(glyphs[i - 1], glyphs[i]);
            const Glyph& glyph = m_impl->Rasterise(pixelSize, glyphs[i]);
            if (glyph.page >= 0) {
                // Fetched anew for each glyph, since Rasterise may have added a page and moved the
                // list.
                const FontPage& page = m_impl->pages[static_cast<std::size_t>(glyph.page)];
                GlyphQuad quad;
                quad.page = glyph.page;
                // Only the drawn position is rounded. The pen keeps its exact sum, so rounding
                // errors do not build up along the line.
                quad.min.x = std::round(penX + pen * scale) + static_cast<float>(glyph.offsetX) * bitmapScale;
                quad.max.x = quad.min.x + static_cast<float>(glyph.width) * bitmapScale;
                // The offset is negative above the baseline: baseline 100, offset -12 and height
                // 15 at scale 1 span 112 down to 97.
                quad.max.y = baseline - static_cast<float>(glyph.offsetY) * bitmapScale;
                quad.min.y = quad.max.y - static_cast<float>(glyph.height) * bitmapScale;
                const glm::vec2 pageSize{static_cast<float>(page.width), static_cast<float>(page.height)};
                // The bitmap's first row is its top, so uvMin.y belongs to the quad's max.y and v
                // runs against y.
                quad.uvMin =
                    glm::vec2{static_cast<float>(glyph.atlasX), static_cast<float>(glyph.atlasY)} / pageSize;
                quad.uvMax =
                    quad.uvMin +
                    glm::vec2{static_cast<float>(glyph.width), static_cast<float>(glyph.height)} / pageSize;
                out.push_back(quad);
            }
            pen += m_impl->Advance(glyphs[i]);
        }
    }
}

int Font::PageCount() const {
    return static_cast<int>(m_impl->pages.size());
}

// The reference points into the page list, so a later Layout that adds a page invalidates it. An
// index out of range gives a shared empty page.
const FontPage& Font::Page(int index) const {
    static const FontPage EMPTY;
    if (index < 0 || index >= PageCount()) return EMPTY;
    return m_impl->pages[static_cast<std::size_t>(index)];
}

} // namespace eng
