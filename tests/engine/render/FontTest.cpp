/*
 * Loads the default font and checks its text measuring, line wrapping, alignment and glyph pages.
 * SetUp runs before each FontTest case and skips it when the font cannot be loaded, so the test
 * bodies use m_font without a null check. Measure gives a text's size directly, while Lay collects
 * the glyph quads that Layout writes, whose corners or page numbers the tests then inspect.
 * FontInputTest stands outside the fixture, so its checks of bad bytes run even where the font is
 * missing.
 */
#include "engine/render/Font.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace eng {
namespace {

class FontTest : public testing::Test {
protected:
    void SetUp() override {
        m_font = Font::LoadFile(DEFAULT_FONT_PATH);
        if (!m_font) GTEST_SKIP() << "font missing: " << DEFAULT_FONT_PATH;
    }

    [[nodiscard]] std::vector<GlyphQuad> Lay(std::string_view text, PixelRect box,
                                             TextLayoutOptions options) {
        std::vector<GlyphQuad> quads;
        m_font->Layout(text, box, options, quads);
        return quads;
    }

    std::shared_ptr<Font> m_font;
};

TEST_F(FontTest, MeasuresLinesAndWrapsAtSpaces) {
    const float line = m_font->LineHeight(20.0f);
    const glm::vec2 word = m_font->Measure("Soldiers", 20.0f);
    EXPECT_GT(word.x, 40.0f);
    EXPECT_FLOAT_EQ(word.y, line);
    EXPECT_FLOAT_EQ(m_font->Measure("Soldiers\nSoldiers", 20.0f).y, 2.0f * line);

    // Just too narrow for both words: the break goes at the space, and no line is wider than allowed.
    const glm::vec2 pair = m_font->Measure("Soldiers Soldiers", 20.0f);
    // The limit is one pixel short of the pair's width. Two lines come out, and the wider of them
    // equals a lone word, so the space at the break adds nothing to the width.
    const glm::vec2 wrapped = m_font->Measure("Soldiers Soldiers", 20.0f, pair.x - 1.0f);
    EXPECT_FLOAT_EQ(wrapped.y, 2.0f * line);
    EXPECT_FLOAT_EQ(wrapped.x, word.x);

    // A word wider than the line on its own is split rather than overflowing.
    const glm::vec2 split = m_font->Measure("Soldiers", 20.0f, word.x * 0.6f);
    // At 60% of its width the word cannot fit on one line. Where the glyphs divide may force more
    // than two, hence a lower bound rather than an exact height.
    EXPECT_GE(split.y, 2.0f * line);
    EXPECT_LE(split.x, word.x * 0.6f);
}

TEST_F(FontTest, AlignsGlyphsInsideTheBox) {
    const PixelRect box{100.0f, 50.0f, 300.0f, 80.0f};
    const glm::vec2 size = m_font->Measure("Battle", 24.0f);
    struct Case {
        HorizontalAlign horizontal;
        VerticalAlign vertical;
        float expectedLeft;
    };
    for (const Case c :
         {Case{HorizontalAlign::Left, VerticalAlign::Top, box.x},
          Case{HorizontalAlign::Centre, VerticalAlign::Middle, box.x + (box.width - size.x) / 2},
          Case{HorizontalAlign::Right, VerticalAlign::Bottom, box.Right() - size.x}}) {
        const std::vector<GlyphQuad> quads = Lay("Battle", box, {24.0f, c.horizontal, c.vertical, true});
        // Six letters without a space give six quads; stopping here also keeps the extremes below
        // from being judged on an empty list.
        ASSERT_EQ(quads.size(), 6u);
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const GlyphQuad& q : quads) {
            left = std::min(left, q.min.x);
            right = std::max(right, q.max.x);
            bottom = std::min(bottom, q.min.y);
            top = std::max(top, q.max.y);
        }
        // A glyph's outline may start a little off the pen position, so the left edge gets 3
        // pixels of slack.
        EXPECT_NEAR(left, c.expectedLeft, 3.0f);
        EXPECT_LE(right, box.Right() + 1.0f);
        EXPECT_GE(bottom, box.y - 1.0f);
        EXPECT_LE(top, box.Top() + 1.0f);
        if (c.vertical == VerticalAlign::Top) {
            EXPECT_GT(top, box.Top() - 8.0f);
        }
        if (c.vertical == VerticalAlign::Bottom) {
            EXPECT_LT(bottom, box.y + 12.0f);
        }
    }
}

TEST_F(FontTest, RasterisesEachGlyphOncePerSize) {
    const std::vector<GlyphQuad> first = Lay("Gold 123", {0, 0, 200, 40}, {});
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(m_font->PageCount(), 1);
    const FontPage& page = m_font->Page(first[0].page);
    EXPECT_TRUE(
        std::any_of(page.coverage.begin(), page.coverage.end(), [](std::uint8_t c) { return c > 128; }));
    const std::uint64_t version = page.version;

    // The same glyphs in another order: an unchanged version shows that nothing was drawn into the
    // page again.
    const std::vector<GlyphQuad> again = Lay("123 Gold", {0, 0, 200, 40}, {});
    EXPECT_EQ(m_font->Page(first[0].page).version, version);
    EXPECT_EQ(again.size(), first.size());

    TextLayoutOptions bigger;
    bigger.size = 48.0f;
    EXPECT_FALSE(Lay("Gold", {0, 0, 200, 40}, bigger).empty());
    // The second size gets a page of its own instead of sharing the first one.
    EXPECT_EQ(m_font->PageCount(), 2);
}

TEST(FontInputTest, BadInputNeverCrashes) {
    EXPECT_EQ(Font::FromBytes({}), nullptr);
    EXPECT_EQ(Font::FromBytes(std::vector<std::uint8_t>(4096, 0xAB)), nullptr);
    EXPECT_EQ(Font::LoadFile("/nonexistent/font.ttf"), nullptr);

    const std::shared_ptr<Font> font = Font::LoadFile(DEFAULT_FONT_PATH);
    if (!font) GTEST_SKIP() << "font missing";
    std::vector<GlyphQuad> quads;
    font->Layout("\xff\xc3 ok \xe2\x82", {0, 0, 100, 20}, {}, quads); // malformed UTF-8
    EXPECT_FALSE(quads.empty());
    EXPECT_EQ(font->Measure("abc", -3.0f), glm::vec2(0.0f));
    // The malformed text left quads here, which would hide whether size 0 adds none.
    quads.clear();
    font->Layout("abc", {0, 0, 100, 20}, {0.0f}, quads);
    EXPECT_TRUE(quads.empty());
}

} // namespace
} // namespace eng
