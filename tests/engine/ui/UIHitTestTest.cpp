/*
 * Checks which graphic a screen point lands on. The parameterised test builds the same two
 * overlapping images for each row, lets the row's lambda alter them, then compares the owner name
 * of the hit with the expected one. Two further tests cover overlapping canvases and the pointer
 * query on Input, where each injected move is followed by a frame before the query. On the
 * fixture's 1080x1920 screen one canvas unit is one pixel, so the points can be read as canvas
 * positions.
 */
#include "engine/ui/UIHitTest.hpp"

#include "UITestSupport.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"

#include <functional>
#include <ostream>

namespace eng {
namespace {

using test::UITest;

// Two overlapping images on one canvas; "Front" is the later sibling. Each row changes something and
// names what a press at the overlap should hit.
struct HitCase {
    // Also turned into the test's name, so two rows must still differ once spaces and punctuation
    // become underscores.
    const char* name;
    std::function<void(Object& back, Object& front)> change;
    const char* expected; // nullptr: nothing
};

void PrintTo(const HitCase& row, std::ostream* os) {
    *os << row.name;
}

const HitCase HIT_CASES[] = {
    {"later sibling is on top", [](Object&, Object&) {}, "Front"},
    {"sibling order decides, not creation", [](Object&, Object& front) { front.SetAsFirstSibling(); },
     "Back"},
    {"inactive object is skipped", [](Object&, Object& front) { front.SetActive(false); }, "Back"},
    {"inactive parent hides both", [](Object& back, Object&) { back.Parent()->SetActive(false); }, nullptr},
    {"group that lets touches through is skipped",
     [](Object&, Object& front) { front.AddComponent<UIGroup>().SetBlocksRaycasts(false); }, "Back"},
    {"invisible group still blocks",
     [](Object&, Object& front) { front.AddComponent<UIGroup>().SetAlpha(0.0f); }, "Front"},
    {"not a raycast target",
     [](Object&, Object& front) { front.GetComponent<UIImage>()->SetRaycastTarget(false); }, "Back"},
    {"disabled graphic", [](Object&, Object& front) { front.GetComponent<UIImage>()->SetEnabled(false); },
     "Back"},
    {"text takes touches like any graphic",
     [](Object&, Object& front) {
         // The image goes off first: the result is compared by owner name, so a hit on the image
         // would also read "Front" and hide a text that takes no touches.
         front.GetComponent<UIImage>()->SetEnabled(false);
         front.AddComponent<UIText>().SetText("label");
     },
     "Front"},
    {"hit area draws nothing but takes touches",
     [](Object&, Object& front) {
         front.GetComponent<UIImage>()->SetEnabled(false);
         front.AddComponent<UIHitArea>();
     },
     "Front"},
};

class UIHitOrder : public UITest, public testing::WithParamInterface<HitCase> {};

TEST_P(UIHitOrder, TopMostTargetWins) {
    Canvas& canvas = MakeCanvas();
    // A parent between canvas and images lets the "inactive parent" row switch both off together
    // while the canvas stays active.
    Object& panel = Object::Create("Panel", &canvas.Owner());
    UIRect::Of(panel).Stretch();
    // Around the centre (540, 960), Back spans x 340 to 740 and Front x 540 to 740, so x 600 lies
    // in both and x 900 in neither.
    UIRect& back = MakeRect(panel, "Back", {0.5f, 0.5f}, {400, 400});
    UIRect& front = MakeRect(panel, "Front", {0.5f, 0.5f}, {200, 200}, {100, 0});
    back.Owner().AddComponent<UIImage>();
    front.Owner().AddComponent<UIImage>();
    GetParam().change(back.Owner(), front.Owner());

    const UIGraphic* hit = HitTestUI({600, 960});
    if (GetParam().expected == nullptr) {
        EXPECT_EQ(hit, nullptr);
    } else {
        // Ends the test on a null hit, before the next line dereferences it.
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Owner().Name(), GetParam().expected);
    }
    EXPECT_EQ(HitTestUI({900, 960}), nullptr) << "outside both";
}

INSTANTIATE_TEST_SUITE_P(Cases, UIHitOrder, testing::ValuesIn(HIT_CASES), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST_F(UITest, HigherSortingOrderCanvasIsOnTopWhateverItsCreationOrder) {
    // The higher canvas is created first, so a hit test that went by creation order would wrongly
    // report Hud.
    Canvas& popups = MakeCanvas("Popups", 10);
    Canvas& game = MakeCanvas("Game", 0);
    MakeRect(popups.Owner(), "Dialog", {0.5f, 0.5f}, {300, 300}).Owner().AddComponent<UIImage>();
    MakeRect(game.Owner(), "Hud", {0.5f, 0.5f}, {1000, 1000}).Owner().AddComponent<UIImage>();

    ASSERT_NE(HitTestUI({540, 960}), nullptr);
    EXPECT_EQ(HitTestUI({540, 960})->Owner().Name(), "Dialog");
    // Hud spans y 460 to 1460 and Dialog 810 to 1110, so at 1300 the lower canvas is hit through
    // the space beside the dialog.
    EXPECT_EQ(HitTestUI({540, 1300})->Owner().Name(), "Hud");

    popups.SetEnabled(false);
    EXPECT_EQ(HitTestUI({540, 960})->Owner().Name(), "Hud");
    // Back on before the orders are swapped, so that Hud wins by 20 against 10 and not because
    // Popups is disabled.
    popups.SetEnabled(true);
    game.SetSortingOrder(20);
    EXPECT_EQ(HitTestUI({540, 960})->Owner().Name(), "Hud");
}

TEST_F(UITest, PointerOverUiReadsTheLastKnownPosition) {
    Canvas& canvas = MakeCanvas();
    MakeRect(canvas.Owner(), "Button", {0.5f, 0.5f}, {200, 200}).Owner().AddComponent<UIImage>();
    Input& input = Input::Get();
    EXPECT_FALSE(input.IsPointerOverUI(0)) << "no position yet";

    input.InjectPointerMove(0, {540, 960});
    m_engine.RunFrame(DT);
    EXPECT_TRUE(input.IsPointerOverUI(0));
    input.InjectPointerMove(0, {10, 10});
    m_engine.RunFrame(DT);
    EXPECT_FALSE(input.IsPointerOverUI(0));
    // An id equal to MAX_POINTERS must simply answer false.
    EXPECT_FALSE(input.IsPointerOverUI(Input::MAX_POINTERS));
}

} // namespace
} // namespace eng
