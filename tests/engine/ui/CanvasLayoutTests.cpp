// The canvas scaler, the safe area and the layout groups.
#include "engine/core/Screen.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestTree.h"
#include "tests/support/EngineTest.h"

#include <cmath>

using namespace engine;
using ui_test::rect;

namespace {

// Adds nothing to the base fixture: each test builds its own tree and then triggers layout, either
// through frame() or by calling UiSystem directly. Rectangles read before that step may still hold
// the old layout.
class CanvasLayoutTest : public testing_support::EngineTest {};

// Corner 0 is the lower left and corner 2 the upper right, so the size is their difference. This
// holds for unrotated rectangles, which is what these tests build.
Rect worldRect(const RectTransform* rt) {
    const auto c = rt->worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// The tolerance absorbs float rounding from the scale factor and from halved free space; a layout
// error of a whole unit is far outside it.
void expectRect(const Rect& a, const Rect& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.width, b.width, 1e-3);
    EXPECT_NEAR(a.height, b.height, 1e-3);
}

// The two ratios w/1280 and h/720 are blended by their logarithms, which makes match 0.5 the
// geometric mean. For 2400x1080 they are 1.875 and 1.5, giving about 1.677, where a plain average
// would give 1.6875. At 1920x1080 both ratios are 1.5, so the match has no effect.
TEST_F(CanvasLayoutTest, ScalerMatchesAReferenceResolutionLogarithmically) {
    struct Case {
        int w, h;
        float match, factor;
    } cases[] = {
        {1920, 1080, 0.0f, 1.5f}, {1920, 1080, 1.0f, 1.5f}, {1920, 1080, 0.5f, 1.5f},
        {2400, 1080, 0.0f, 1.875f}, {2400, 1080, 1.0f, 1.5f}, {2400, 1080, 0.5f, std::sqrt(1.875f * 1.5f)},
        {1024, 768, 0.0f, 0.8f},  {1024, 768, 1.0f, 768.0f / 720.0f}, {1024, 768, 0.5f, std::sqrt(0.8f * 768.0f / 720.0f)},
    };
    Canvas* canvas = ui_test::canvas();
    auto* scaler = canvas->gameObject()->addComponent<CanvasScaler>();
    scaler->setMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->setReferenceResolution({1280, 720});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        // Size and match are both set before the frame, because the scale factor is read only once
        // that frame has run.
        Screen::setSize(c.w, c.h);
        scaler->setMatchWidthOrHeight(c.match);
        frame();
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-5);
        // The canvas spans the screen in its own units.
        EXPECT_NEAR(canvas->rectTransform()->size().x * c.factor, float(c.w), 1e-2);
        // World units under this canvas are screen pixels. At 2400x1080 with match 1 the canvas is
        // 1600 units wide, yet its world rectangle still measures 2400.
        expectRect(worldRect(canvas->rectTransform()), {0, 0, float(c.w), float(c.h)});
    }
}

TEST_F(CanvasLayoutTest, SafeAreaInsetsFitTheRectangleAndMalformedTextsAreRefused) {
    Screen::setSize(1000, 500);
    Canvas* canvas = ui_test::canvas();
    RectTransform* safe = rect("Safe", canvas->transform());
    safe->gameObject()->addComponent<SafeAreaFitter>();
    // The numbers are the left, bottom, right and top insets, with y counted from the bottom. On
    // 1000x500 the width is 1000 - 40 - 20 = 940 and the height 500 - 10 - 30 = 460.
    ASSERT_TRUE(SafeAreaFitter::applyInsets("40,10,20,30"));
    EXPECT_EQ(Screen::safeArea(), (Rect{40, 10, 940, 460}));
    frame();
    expectRect(worldRect(safe), {40, 10, 940, 460});
    // Covers wrong counts, non-numbers, a negative inset and insets that do not fit: 600 + 600
    // would leave a width of -200 on a 1000 wide screen. A refused text must leave the earlier
    // safe area exactly as it was.
    for (const char* bad : {"1,2,3", "a,b,c,d", "1,2,3,4,5", "-1,0,0,0", "600,0,600,0", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SafeAreaFitter::applyInsets(bad));
        EXPECT_EQ(Screen::safeArea(), (Rect{40, 10, 940, 460}));
    }
    // With the safe area cleared the fitter goes back to the whole screen, but only the next frame
    // moves the rectangle.
    Screen::clearSafeArea();
    frame();
    expectRect(worldRect(safe), {0, 0, 1000, 500});
}

// A 200×300 group at the canvas's lower left corner, children of 40×30, 60×20 and an inactive one.
struct GroupFixture {
    RectTransform* group;
    RectTransform* a;
    RectTransform* b;
    RectTransform* hidden;
};

// Hidden is created between A and B on purpose for the layout maths: a group that counted it would
// push B away by its height and one more spacing.
GroupFixture makeGroup() {
    Screen::setSize(1280, 720);
    Canvas* canvas = ui_test::canvas();
    GroupFixture f;
    f.group = rect("Group", canvas->transform(), {200, 300});
    // With both anchors and the pivot at zero, the group's lower left corner sits on the canvas's.
    // No scaler is added, so the expected world rectangles read directly as positions inside the
    // 200x300 group.
    f.group->setAnchorMin({0, 0});
    f.group->setAnchorMax({0, 0});
    f.group->setPivot({0, 0});
    f.group->setAnchoredPosition({0, 0});
    f.a = rect("A", f.group->transform(), {40, 30});
    f.hidden = rect("Hidden", f.group->transform(), {500, 500});
    f.hidden->gameObject()->setActive(false);
    f.b = rect("B", f.group->transform(), {60, 20});
    return f;
}

TEST_F(CanvasLayoutTest, VerticalGroupOptions) {
    struct Case {
        const char* name;
        bool controlW, controlH, expandW, expandH;
        TextAnchor align;
        Rect a, b;  // world rectangles
    } cases[] = {
        // Own sizes, no expansion: stacked from the top inside the padding (10 left, 20 top), 5 apart.
        {"own sizes", false, false, false, false, TextAnchor::UpperLeft, {10, 250, 40, 30}, {10, 225, 60, 20}},
        {"centred", false, false, false, false, TextAnchor::MiddleCenter, {80, 142.5f, 40, 30}, {70, 117.5f, 60, 20}},
        // Width controlled and expanded: the padded width.
        {"control width", true, false, true, false, TextAnchor::UpperLeft, {10, 250, 180, 30}, {10, 225, 180, 20}},
        // Height controlled and expanded: each gets an even share of the free 215 on top of its own.
        {"control height", false, true, false, true, TextAnchor::UpperLeft, {10, 142.5f, 40, 137.5f}, {10, 10, 60, 127.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f = makeGroup();
        auto* g = f.group->gameObject()->addComponent<VerticalLayoutGroup>();
        // The third value is the top padding; the other sides are 10. The uneven top and bottom
        // make a swap of the two visible in the expected y values.
        g->padding = {10, 10, 20, 10};
        g->spacing = 5;
        g->childControlWidth = c.controlW;
        g->childControlHeight = c.controlH;
        g->childForceExpandWidth = c.expandW;
        g->childForceExpandHeight = c.expandH;
        g->childAlignment = c.align;
        // A group that controls height adds the free space to the children's preferred heights.
        // These elements state 30 and 20, so A becomes 30 + 107.5 = 137.5 and B 20 + 107.5 =
        // 127.5, which ends B exactly on the bottom padding.
        if (c.controlH) {
            f.a->gameObject()->addComponent<LayoutElement>()->preferredHeight = 30;
            f.b->gameObject()->addComponent<LayoutElement>()->preferredHeight = 20;
        }
        UiSystem::instance().forceRebuild();
        expectRect(worldRect(f.a), c.a);
        expectRect(worldRect(f.b), c.b);
        EXPECT_EQ(f.hidden->size(), Vector2(500, 500));  // inactive children are left alone
        if (!c.controlH) {
            // Axis 1 is the vertical one. The sum is 85: both paddings, two heights and a single
            // spacing, so the inactive child adds neither its height nor a gap.
            EXPECT_NEAR(g->preferredSize(1), 20 + 10 + 30 + 5 + 20, 1e-4);
        }
        // Each case builds a fresh tree, so the old one is cleared first. This stays the last
        // statement of the loop, as the pointers in f must not be used after it.
        Runtime::instance().reset();
    }
}

TEST_F(CanvasLayoutTest, HorizontalGroupWithFlexibleElementAndIgnoredChild) {
    GroupFixture f = makeGroup();
    auto* g = f.group->gameObject()->addComponent<HorizontalLayoutGroup>();
    g->spacing = 10;
    g->childControlWidth = true;
    g->childControlHeight = false;
    // Without forced expansion only a flexible width draws on the free space, so B keeps its
    // preferred 30.
    g->childForceExpandWidth = false;
    auto* ea = f.a->gameObject()->addComponent<LayoutElement>();
    ea->preferredWidth = 50;
    ea->flexibleWidth = 1;
    f.b->gameObject()->addComponent<LayoutElement>()->preferredWidth = 30;
    // Were this child counted, its width and a second gap of 10 would come out of A's share, and A
    // would end up narrower than 160.
    RectTransform* ignored = rect("Ignored", f.group->transform(), {7, 7}, {0, 0});
    ignored->gameObject()->addComponent<LayoutElement>()->ignoreLayout = true;
    UiSystem::instance().forceRebuild();
    // The preferred widths and the gap use 50 + 30 + 10 = 90 of 200. A takes the remaining 110,
    // which starts B at 160 + 10 = 170. Heights are not controlled, so both keep their own and
    // hang from the top edge at 300.
    expectRect(worldRect(f.a), {0, 270, 160, 30});  // 50 + the free 110
    expectRect(worldRect(f.b), {170, 280, 30, 20});
    EXPECT_EQ(ignored->size(), Vector2(7, 7));
}

TEST_F(CanvasLayoutTest, GridConstraintAndSizeFitter) {
    GroupFixture f = makeGroup();
    // Once active, the third child takes the second cell, in sibling order, and its own 500x500
    // gives way to the cell size.
    f.hidden->gameObject()->setActive(true);
    auto* g = f.group->gameObject()->addComponent<GridLayoutGroup>();
    g->cellSize = {50, 40};
    g->gridSpacing = {10, 5};
    // The width of 200 would hold three columns, 3 * 50 + 2 * 10 = 170, so two per row can only
    // come from this constraint.
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    auto* fitter = f.group->gameObject()->addComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    UiSystem::instance().forceRebuild();
    // Two rows need 2 * 40 + 5 = 85. The width stays 200 because only the vertical fit is set. The
    // pivot is at the bottom, so the top edge comes down and the first row lies at y = 45.
    EXPECT_EQ(f.group->size(), Vector2(200, 85));  // two rows
    expectRect(worldRect(f.a), {0, 45, 50, 40});
    expectRect(worldRect(f.hidden), {60, 45, 50, 40});
    expectRect(worldRect(f.b), {0, 0, 50, 40});
}

TEST_F(CanvasLayoutTest, TextPreferredSizeGrowsWithTheFontAndWrapsAtTheWidth) {
    GroupFixture f = makeGroup();
    auto* small = f.a->gameObject()->addComponent<Text>();
    small->setText("Ready set go and away we race");
    small->setFontSize(12);
    // Wide enough that the 12 px height is measured on a single line; the wrapping check below
    // uses it as its unit.
    f.a->setSizeDelta({1000, 30});  // one line
    const float w12 = small->preferredWidth(), h12 = small->preferredHeight();
    small->setFontSize(24);
    EXPECT_NEAR(small->preferredWidth(), 2 * w12, w12 * 0.1f);
    f.a->setSizeDelta({w12, 30});  // half the 24 px line: wraps into more lines
    // One unwrapped 24 px line would be about twice h12, so the factor 2.5 can only be passed when
    // the text really breaks.
    EXPECT_GT(small->preferredHeight(), 2.5f * h12);
    auto* fitter = f.a->gameObject()->addComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    UiSystem::instance().forceRebuild();
    // The fitter replaces the narrow width set above by the text's preferred one.
    EXPECT_NEAR(f.a->size().x, small->preferredWidth(), 1e-3);
}

}  // namespace

// The layout phase lays out the trees that changed and leaves the others alone.
TEST_F(CanvasLayoutTest, TheLayoutPassLaysOutOnlyTheCanvasesWhoseTreesChanged) {
    GroupFixture one = makeGroup();
    // The test needs the two groups to lie under separate canvases, since the pass is counted and
    // skipped per canvas tree.
    GroupFixture two = makeGroup();
    one.group->gameObject()->addComponent<VerticalLayoutGroup>();
    two.group->gameObject()->addComponent<VerticalLayoutGroup>();
    // Lays out both trees once, so that the passes below have only the later changes to handle.
    UiSystem::instance().forceRebuild();
    const Vector3 laidOut = two.a->transform()->localPosition();
    const float oneB = one.b->transform()->localPosition().y;
    // Moved by hand behind the layout's back: no mark, so only another change re-lays it out.
    two.a->transform()->setLocalPosition(laidOut + Vector3(7, 7, 0));
    one.a->setSizeDelta({40, 50});
    // Read after the resize and before the pass, so the difference counts that one pass alone.
    const int64_t runs = UiSystem::instance().layoutRuns();
    UiSystem::instance().layoutPass();
    EXPECT_EQ(UiSystem::instance().layoutRuns(), runs + 1);
    EXPECT_NE(one.b->transform()->localPosition().y, oneB);  // moved by the taller A
    // The hand-made offset of 7 is still there, which shows that the second tree was skipped:
    // laying it out would have put A back.
    EXPECT_FLOAT_EQ(two.a->transform()->localPosition().x, laidOut.x + 7.0f);
    // Nothing changed: no pass at all.
    UiSystem::instance().layoutPass();
    EXPECT_EQ(UiSystem::instance().layoutRuns(), runs + 1);
    // A change in the second tree lays it out again.
    two.b->setSizeDelta({70, 20});
    // Only B was resized, yet A returns to its laid out place, because the group positions all its
    // active children again.
    UiSystem::instance().layoutPass();
    EXPECT_FLOAT_EQ(two.a->transform()->localPosition().x, laidOut.x);
    EXPECT_FLOAT_EQ(two.a->transform()->localPosition().y, laidOut.y);
}

namespace {

TEST_F(CanvasLayoutTest, TextTruncatesVerticallyUnlessOverflowingAndRedrawsOnAStyleChange) {
    Canvas* c = ui_test::canvas("Canvas");
    RectTransform* r = rect("Label", c->transform(), {300, 20});
    auto* t = r->gameObject()->addComponent<Text>();
    t->setText("first line\nsecond line\nthird line");
    t->setFontSize(14);
    UiSystem::instance().forceRebuild();
    ASSERT_EQ(t->verticalOverflow(), Text::VerticalWrap::Truncate);  // the default
    EXPECT_EQ(t->layout().lines().size(), 1u);  // 20 units hold one 14 px line
    t->setVerticalOverflow(Text::VerticalWrap::Overflow);
    // The new overflow mode shows in layout() at once, with no rebuild between the setter and the
    // query.
    EXPECT_EQ(t->layout().lines().size(), 3u);
    EXPECT_GT(t->preferredHeight(), 40.0f);  // the wanted height is the whole text's either way
    t->setVerticalOverflow(Text::VerticalWrap::Truncate);
    // 40 units hold two lines but not the third, whose addition takes the preferred height above
    // 40.
    r->setSizeDelta({300, 40});
    EXPECT_EQ(t->layout().lines().size(), 2u);

    const float regular = t->layout().width();
    t->setFontStyle(Text::FontStyle::Bold);
    EXPECT_GT(t->layout().width(), regular);  // laid out again, thicker
    t->setFontStyle(Text::FontStyle::Italic);
    // Italic replaces bold rather than adding to it, and the slant leaves the measured width
    // unchanged.
    EXPECT_FLOAT_EQ(t->layout().width(), regular);
}

}  // namespace
