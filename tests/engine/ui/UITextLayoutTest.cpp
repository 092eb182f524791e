/*
 * Checks how rich text is stripped, how a text picks its font size, and how a column places its
 * children. The tag tests call a plain function and need no engine; the others build a canvas
 * through the fixture. Auto-sizing is verified against the font's own measurements, so that test
 * is skipped when no font can be loaded. The column test runs the layout twice, once through the
 * canvas refresh and once by calling Apply directly.
 */
#include "engine/ui/RichText.hpp"
#include "engine/ui/UIColumnLayout.hpp"
#include "engine/ui/UIText.hpp"

#include "UITestSupport.hpp"
#include "engine/ui/detail/UIFont.hpp"
#include <ostream>

namespace eng {
namespace {

using test::UITest;

struct TagCase {
    const char* text;
    const char* shown;
};

void PrintTo(const TagCase& row, std::ostream* os) {
    *os << '"' << row.text << '"';
}

class RichTextTags : public testing::TestWithParam<TagCase> {};

TEST_P(RichTextTags, AreStrippedAndEverythingElseStays) {
    EXPECT_EQ(StripRichTextTags(GetParam().text), GetParam().shown);
}

// A bare "<" is not enough to be a tag: "<3", a colour with two hex digits, an unclosed "<b" and a
// spaced comparison must all come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTags,
    testing::Values(TagCase{"<b>Bold</b> move", "Bold move"},
                    TagCase{"<color=#FF0000>Red</color> and <size=40>big</size>", "Red and big"},
                    TagCase{"<#ffcc00>x2</color>", "x2"}, TagCase{"a < b and b > c", "a < b and b > c"},
                    TagCase{"I <3 it", "I <3 it"}, TagCase{"<#12>odd hex stays", "<#12>odd hex stays"},
                    TagCase{"unclosed <b", "unclosed <b"}, TagCase{"", ""}));

TEST_F(UITest, RichTextFlagDecidesWhatIsShown) {
    Canvas& canvas = MakeCanvas();
    UIText& text = MakeRect(canvas.Owner(), "Title", {0.5f, 0.5f}, {400, 100}).Owner().AddComponent<UIText>();
    text.SetText("<b>Level</b> 3");
    EXPECT_EQ(text.DisplayedText(), "Level 3");
    // The tags reappear without another SetText, so the original string must survive the
    // stripping.
    text.SetRichText(false);
    EXPECT_EQ(text.DisplayedText(), "<b>Level</b> 3");
}

TEST_F(UITest, AutoSizePicksTheLargestSizeThatFits) {
    const Font* font = detail::SharedUIFont();
    if (!font) GTEST_SKIP() << "no DejaVu Sans at " << DEFAULT_FONT_PATH;
    Canvas& canvas = MakeCanvas();
    UIRect& rect = MakeRect(canvas.Owner(), "Label", {0.5f, 0.5f}, {300, 80});
    UIText& text = rect.Owner().AddComponent<UIText>();
    text.SetAutoSize(true);
    text.SetAutoSizeRange(10, 60);

    text.SetText("OK");
    EXPECT_EQ(text.ResolvedFontSize(), 60.0f) << "short text takes the maximum";

    text.SetText("A much longer label that has to wrap");
    const float size = text.ResolvedFontSize();
    EXPECT_LT(size, 60.0f);
    EXPECT_GE(size, 10.0f);
    // Measured with the wrap width of 300, the rectangle's own width, to repeat the fit the text
    // had to make.
    const glm::vec2 fitted = font->Measure(text.DisplayedText(), size, 300);
    const glm::vec2 larger = font->Measure(text.DisplayedText(), size + 1, 300);
    // Half a unit of slack over the height of 80, matched by the same slack in the overflow check
    // below.
    EXPECT_LE(fitted.y, 80.5f);
    EXPECT_TRUE(larger.y > 80.5f || larger.x > 300.5f) << "one size up no longer fits";

    // One unbroken run of 400 letters offers no space to wrap at and overflows even at the
    // smallest size.
    text.SetText(std::string(400, 'W'));
    EXPECT_EQ(text.ResolvedFontSize(), 10.0f) << "nothing fits: the minimum";
    text.SetAutoSize(false);
    EXPECT_EQ(text.ResolvedFontSize(), text.FontSize());
}

TEST_F(UITest, ColumnLayoutStacksActiveChildrenFromTheTop) {
    Canvas& canvas = MakeCanvas();
    UIRect& list =
        MakeRect(canvas.Owner(), "List", {0, 0}, {500, 1000}, {250, 500}); // canvas (0,0)-(500,1000)
    UIColumnLayout& column = list.Owner().AddComponent<UIColumnLayout>();
    // The results below show the order left, right, top: rows start at x 20, are 500 - 20 - 30 =
    // 450 wide, and begin 10 below the top.
    column.padding = {20, 30, 10, 0};
    column.spacing = 5;
    column.childAlignment = HorizontalAlign::Left;
    const float heights[] = {100, 50, 80};
    std::vector<UIRect*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(&MakeRect(list.Owner(), "Row" + std::to_string(i), {0.5f, 0.5f}, {10, heights[i]}));
    // The inactive row must give up its spacing as well as its height, so one gap of 5 remains
    // between the other two.
    rows[1]->Owner().SetActive(false);
    canvas.Refresh();

    // The row asked for a width of 10 but is stretched to 450; its height of 100 is kept, giving y
    // 890.
    ExpectRect(rows[0]->CanvasRect(), {20, 1000 - 10 - 100, 450, 100}, "first row");
    ExpectRect(rows[2]->CanvasRect(), {20, 1000 - 10 - 100 - 5 - 80, 450, 80}, "inactive row takes no space");
    EXPECT_EQ(column.ContentHeight(), 10 + 100 + 5 + 80);

    column.controlChildWidth = false;
    column.controlChildHeight = true;
    column.expandChildHeight = true;
    column.childAlignment = HorizontalAlign::Centre;
    // With width control off, this width is kept and decides the centring: 20 + (450 - 250) / 2 =
    // 120.
    rows[2]->SetSizeDelta({250, 80});
    column.Apply();
    // The height left after padding and one gap is split between the two active rows: 985 / 2 =
    // 492.5 each, which puts the last row's bottom edge at 0.
    const float share = (1000 - 10 - 5) / 2.0f;
    ExpectRect(rows[2]->CanvasRect(), {20 + (450 - 250) / 2.0f, 1000 - 10 - share - 5 - share, 250, share},
               "equal shares, own width, centred");
}

} // namespace
} // namespace eng
