// Rectangles: anchors, pivot and size delta against the parent; the anchored and local
// positions as two views of one value; resizes, reparenting, offsets and screen points.
#include "engine/core/Screen.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestTree.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using ui_test::rect;

namespace {

// Most of these tests use plain rectangles without a canvas or a frame: the results are read
// straight after the setters and must already be right.
class RectTransformTest : public testing_support::EngineTest {};

// Allows for float rounding in the anchor and pivot arithmetic.
void expectVec(const Vector2& a, const Vector2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaGiveRectangleLocalPositionAndCorners) {
    struct Case {
        Vector2 aMin, aMax, pivot, sizeDelta, anchored;
        // The rectangle is measured from the child's own pivot, so a pivot of {0, 0} gives a
        // corner at 0, 0 wherever the child lies. Stretched anchors add the delta to the parent's
        // size: 200 - 20 = 180 and 100 - 10 = 90.
        Rect rect;
        // The place of the child's pivot measured from the parent's. In the second case the anchor
        // is the parent's lower left corner, -100, -50, and adding the anchored 10, 5 gives -90,
        // -45.
        Vector2 local;
    } cases[] = {
        {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {50, 20}, {10, 5}, {-25, -10, 50, 20}, {10, 5}},
        {{0, 0}, {0, 0}, {0, 0}, {50, 20}, {10, 5}, {0, 0, 50, 20}, {-90, -45}},
        {{0, 0}, {1, 1}, {.5f, .5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {0, 0}},
        {{1, 1}, {1, 1}, {1, 1}, {30, 30}, {-5, -5}, {-30, -30, 30, 30}, {95, 45}},
        {{0, 0}, {1, 0}, {.5f, 0}, {0, 20}, {0, 0}, {-100, 0, 200, 20}, {0, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aMin.x << "," << c.aMin.y << " " << c.aMax.x << "," << c.aMax.y);
        RectTransform* parent = rect("Parent", nullptr, {200, 100});  // rect -100,-50 200×100
        // Moves the parent off the origin, so that world corners cannot be mistaken for local
        // ones.
        parent->transform()->setLocalPosition({300, 200, 0});
        RectTransform* child = rect("Child", parent->transform());
        child->setAnchorMin(c.aMin);
        child->setAnchorMax(c.aMax);
        child->setPivot(c.pivot);
        child->setSizeDelta(c.sizeDelta);
        child->setAnchoredPosition(c.anchored);
        EXPECT_EQ(child->rect(), c.rect);
        expectVec(Vector2(child->transform()->localPosition()), c.local);
        expectVec(child->anchoredPosition(), c.anchored);
        const auto corners = child->worldCorners();
        const Vector2 origin = Vector2(300, 200) + c.local;
        expectVec(Vector2(corners[0]), origin + Vector2(c.rect.x, c.rect.y));
        expectVec(Vector2(corners[2]), origin + Vector2(c.rect.xMax(), c.rect.yMax()));
        // A parent's resize keeps the anchored position; the local position follows.
        parent->setSizeDelta({400, 200});
        expectVec(child->anchoredPosition(), c.anchored);
        destroyImmediate(parent->gameObject());
    }
}

TEST_F(RectTransformTest, LocalAndAnchoredPositionAreOneValue) {
    RectTransform* parent = rect("Parent", nullptr, {200, 100});
    RectTransform* child = rect("Child", parent->transform(), {10, 10});
    child->setAnchorMin({0, 0});
    child->setAnchorMax({0, 0});
    child->transform()->setLocalPosition({-80, -40, 3});
    // The anchor is at -100, -50, so the local -80, -40 reads as 20, 10 from there. The other way
    // round, 1, 2 becomes -99, -48.
    expectVec(child->anchoredPosition(), {20, 10});
    child->setAnchoredPosition({1, 2});
    EXPECT_EQ(child->transform()->localPosition(), Vector3(-99, -48, 3));  // z kept
}

TEST_F(RectTransformTest, ResizeReachesThroughStretchedChildrenAndReparentingKeepsTheWorldPosition) {
    RectTransform* root = rect("Root", nullptr, {200, 100});
    RectTransform* stretched = rect("Stretched", root->transform(), {0, 0});
    stretched->setAnchorMin({0, 0});
    stretched->setAnchorMax({1, 1});
    // Two levels below the root, so a resize has to pass through the stretched rectangle to reach
    // it.
    RectTransform* corner = rect("Corner", stretched->transform(), {10, 10}, {4, 4});
    corner->setAnchorMin({1, 1});
    corner->setAnchorMax({1, 1});
    corner->setAnchoredPosition({-5, -5});
    expectVec(Vector2(corner->transform()->position()), {95, 45});
    root->setSizeDelta({300, 300});
    expectVec(corner->anchoredPosition(), {-5, -5});
    // The upper right corner moves from 100, 50 to 150, 150 while the offset of -5 stays, which
    // takes the child from 95, 45 to 145, 145.
    expectVec(Vector2(corner->transform()->position()), {145, 145});

    RectTransform* other = rect("Other", nullptr, {50, 50});
    other->transform()->setLocalPosition({1000, 0, 0});
    // By default setParent() keeps the world position, so the anchored one is worked out anew.
    corner->transform()->setParent(other->transform());
    expectVec(Vector2(corner->transform()->position()), {145, 145});
    // The new anchor is the upper right corner of the 50x50 parent, at 1025, 25 in the world,
    // which leaves -880, 120.
    expectVec(corner->anchoredPosition(), {145 - 1000 - 25, 145 - 25});
}

TEST_F(RectTransformTest, OffsetsMoveTheCornersOnly) {
    RectTransform* parent = rect("Parent", nullptr, {200, 100});
    RectTransform* child = rect("Child", parent->transform());
    child->setAnchorMin({0, 0});
    child->setAnchorMax({1, 1});
    // An off-centre pivot, so that an offset setter which forgot to allow for the pivot would
    // shift the corners.
    child->setPivot({0.25f, 0.75f});
    child->setOffsetMin({10, 5});
    child->setOffsetMax({-20, -15});
    expectVec(child->offsetMin(), {10, 5});
    expectVec(child->offsetMax(), {-20, -15});
    // The size is the parent's less both insets: 200 - 10 - 20 = 170 and 100 - 5 - 15 = 80.
    expectVec(child->size(), {170, 80});
    const auto c = child->worldCorners();
    expectVec(Vector2(c[0]), {-90, -45});
    expectVec(Vector2(c[2]), {80, 35});
}

TEST_F(RectTransformTest, ScreenPointToLocalPointOnAnOverlayCanvas) {
    Screen::setSize(1280, 720);
    Canvas* canvas = ui_test::canvas();
    RectTransform* button = rect("Button", canvas->transform(), {100, 50}, {200, 0});
    button->transform()->setLocalScale({2, 2, 1});
    UiSystem::instance().forceRebuild();
    const auto p = button->screenPointToLocalPoint({860, 380});
    ASSERT_TRUE(p.has_value());
    // The button's centre is at 840, 360 on the screen. The point lies 20, 20 from it, and the
    // scale of 2 halves that to 10, 10.
    expectVec(*p, {10, 10});
    // Scaled, the button covers 740 to 940 across and 310 to 410 up. The first point lies on the
    // left edge and counts as inside; the second is one pixel above the top.
    EXPECT_TRUE(button->containsScreenPoint({740, 311}));
    EXPECT_FALSE(button->containsScreenPoint({939, 411}));
    EXPECT_EQ(canvas->rectTransform()->rect(), (Rect{-640, -360, 1280, 720}));
}

}  // namespace
