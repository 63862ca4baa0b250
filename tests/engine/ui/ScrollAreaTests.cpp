// Scroll areas: normalised positions, clamped and elastic edges, inertia and the wheel.
#include "engine/core/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollArea.h"
#include "tests/engine/ui/UiTestTree.h"
#include "tests/support/EngineTest.h"

#include <cmath>

using namespace engine;
using ui_test::rect;

namespace {

// One frame at 60 a second, so the frames(60, kDt) of the elastic test is one second.
constexpr float kDt = 1.0f / 60.0f;

// Every test here scrolls the same tree: content 600 high behind a view 200 high, which leaves 400
// to scroll. The content's y is 0 at the top of the list and 400 at the bottom, and the expected
// numbers below come from that range.
class ScrollAreaTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::setSize(1280, 720);
        EventSystem::instance();
        Canvas* canvas = ui_test::canvas();
        view = rect("View", canvas->transform(), {200, 200});  // screen 540..740 × 260..460
        view->gameObject()->addComponent<Image>()->setColor(Color::clear());
        view->gameObject()->addComponent<RectMask>();
        // The size of 0 in x is relative to the anchors. Stretched from 0 to 1 below, the content
        // gets the width of the view, so there is nothing to scroll sideways.
        content = rect("Content", view->transform(), {0, 600});
        content->setAnchorMin({0, 1});
        content->setAnchorMax({1, 1});
        content->setPivot({0.5f, 1});
        // Set once the anchors and the pivot stand at the top edge, because the position is
        // measured between those two.
        content->setAnchoredPosition({0, 0});
        area = view->gameObject()->addComponent<ScrollArea>();
        area->setContent(content);
        frame(kDt);
    }
    // Queues one drag of finger 0 from the centre of the view and then plays it. The press, each
    // move and the release take a frame of their own: dragBy(-100, 4) moves 25 px a frame and runs
    // 1 + 4 + 1 = 6 frames. A positive dy drags upwards, which raises the content's y. Without the
    // release the finger stays down, and the caller has to lift it.
    void dragBy(float dy, int steps, bool release = true) {
        const Vector2 start{640, 360};
        s.touchDown(0, start).nextFrame();
        for (int i = 1; i <= steps; ++i) s.touchMove(0, start + Vector2(0, dy * float(i) / float(steps))).nextFrame();
        if (release) s.touchUp(0, start + Vector2(0, dy));
        frames(steps + 1 + (release ? 1 : 0), kDt);
    }
    ScriptedInput& s = ScriptedInput::instance();
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollArea* area = nullptr;
};

TEST_F(ScrollAreaTest, NormalisedPositionsRoundTripAndAContentThatFitsReadsZero) {
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition(), 1.0f);  // the top
    // The first value differs from the starting 1, so the first set has to move the content. 0.25,
    // for example, puts it at 0.75 × 400 = 300.
    for (float n : {0.5f, 0.0f, 0.25f, 1.0f}) {
        area->setVerticalNormalizedPosition(n);
        EXPECT_NEAR(area->verticalNormalizedPosition(), n, 1e-5) << n;
        EXPECT_NEAR(content->anchoredPosition().y, (1.0f - n) * 400.0f, 1e-3) << n;
    }
    // The content is exactly as wide as the view: 0, and a set moves nothing.
    EXPECT_EQ(area->horizontalNormalizedPosition(), 0.0f);
    // With no room to scroll, the position is a division by a range of zero unless that case is
    // handled, hence the check for NaN below.
    area->setHorizontalNormalizedPosition(0.7f);
    EXPECT_EQ(content->anchoredPosition().x, 0.0f);
    EXPECT_FALSE(std::isnan(area->horizontalNormalizedPosition()));
}

TEST_F(ScrollAreaTest, ClampedStopsAtTheEdge) {
    area->movementType = ScrollArea::MovementType::Clamped;
    dragBy(-100, 4);  // pulling the top of the content down
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);
    // 600 is more than the whole range of 400, so the drag runs into the bottom edge, where the
    // normalised position is 0.
    dragBy(600, 6);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400.0f);
    EXPECT_FLOAT_EQ(area->verticalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollAreaTest, ElasticStretchesLessThanThePullAndSettlesBack) {
    // The finger stays down, so the stretch is read before the content is let go and springs back.
    dragBy(-100, 4, false);
    const float y = content->anchoredPosition().y;
    EXPECT_LT(y, -10.0f);
    EXPECT_GT(y, -100.0f);
    s.touchUp(0, {640, 260});
    frames(60, kDt);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);
}

TEST_F(ScrollAreaTest, InertiaGlidesOnAfterReleaseAndSlowsDown) {
    area->decelerationRate = 0.01f;  // the glide stays short of the bottom edge
    // The finger covers 15 px a frame, or 900 px a second; the test only asks for a velocity above
    // 100.
    dragBy(60, 4);
    const float atRelease = content->anchoredPosition().y;
    const float v0 = area->velocity().y;
    EXPECT_GT(v0, 100.0f);
    frame(kDt);
    EXPECT_GT(content->anchoredPosition().y, atRelease);
    frames(30, kDt);
    EXPECT_LT(area->velocity().y, v0);
    area->stopMovement();
    const float stopped = content->anchoredPosition().y;
    frame(kDt);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, stopped);

    area->inertia = false;
    // This drag starts where stopMovement() left the content, not at the top, so the position is
    // compared with the one read just after the release.
    dragBy(50, 4);
    const float y = content->anchoredPosition().y;
    frame(kDt);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, y);
}

TEST_F(ScrollAreaTest, WheelScrollsAndValueChangedListenersHearIt) {
    area->movementType = ScrollArea::MovementType::Clamped;
    area->scrollSensitivity = 40;
    std::vector<float> heard;
    area->addOnValueChanged([&](const Vector2& n) { heard.push_back(n.y); });
    // The pointer has to be over the view before the wheel turns, so the move and the wheel take
    // one frame each. -2 × 40 moves the content by 80, and 1 - 80 / 400 = 0.8 is what the listener
    // hears.
    s.mouseMove({640, 360}).nextFrame().scroll({0, -2});  // towards the user: further down the list
    frames(2, kDt);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back(), 0.8f, 1e-5);
    // 10 × 40 = 400 upwards from 80 would end at -320; the clamp holds it at 0.
    s.scroll({0, 10});
    frame(kDt);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);
}

TEST_F(ScrollAreaTest, ADragOverAButtonInTheListScrollsWithoutClicking) {
    RectTransform* item = rect("Item", content->transform(), {200, 100}, {0, -50});
    item->setAnchorMin({0.5f, 1});
    item->setAnchorMax({0.5f, 1});
    item->setAnchoredPosition({0, -50});
    item->gameObject()->addComponent<Image>();
    int clicks = 0;
    item->gameObject()->addComponent<Button>()->addOnClick([&] { ++clicks; });
    frame(kDt);
    const Rect r = item->screenRect();
    const Vector2 c{r.x + r.width / 2, r.y + r.height / 2};
    // The press is at the button's centre, 50 from its edges, so a move of 40 is still over it at
    // the release. The missing click is therefore due to the drag and not to leaving the button.
    s.touchDown(0, c).nextFrame().touchMove(0, c + Vector2(0, 40)).nextFrame().touchUp(0, c + Vector2(0, 40));
    frames(3, kDt);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content->anchoredPosition().y, 30.0f);
}

}  // namespace
