/*
 * Drives the rolling object, the stick, the drag panel, the pooled drag item and the texture drag
 * with clicks, scripted pointers and fixed frame steps, then reads their positions and state. The
 * base fixture supplies a parent layer in a 480×270 space where a canvas unit is a pixel, so
 * expected positions can be worked out by hand. Pointer input is queued on one shared script and
 * takes effect as frames run, so checks on it come after a frame call. The drag item tests add an
 * object pool to that base.
 */
#include "ui/kit/UIDragWidgetTemplates.h"
#include "ui/kit/UIDragWidgets.h"

#include "tests/ui/kit/KitTest.h"

#include "foundation/Pool.h"
#include "foundation/PoolHelper.h"

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <string>
#include <vector>

namespace kit_tests {
namespace {

using engine::Vector2;
using engine::Vector3;

// Records what the stick reports.
class RecordingStick : public UIStickController {
public:
    Vector3 dir{0.0f};
    // Starts at -1, which no report is expected to give, so a later 0 proves that the stick has
    // reported and is not just the starting value.
    float distance = -1.0f;
    int reports = 0;
    // Keeps the last report only, so a check sees the state of the latest frame.
    void moveStick(const Vector3& stickDir, float stickRadius) override {
        dir = stickDir;
        distance = stickRadius;
        ++reports;
    }
};

class DragWidgetTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The tests hang their widgets here. The ASSERT below stops the test body from running
        // with a null layer.
        layer = ui->getMainLastSafeArea();
        ASSERT_NE(layer, nullptr);
        frame(0.02f);
        // Canvas units are pixels here, and the overlay's world units too.
        ASSERT_EQ(ui->mainCanvas()->getComponent<engine::RectTransform>()->sizeDelta(), Vector2(480, 270));
    }
    // Walks from the target up to the root and puts each name in front: "PlateA", then
    // "Mask/PlateA", and so on. Siblings with the same name would give the same path.
    static std::string pathTo(engine::GameObject* target) {
        std::string path;
        for (engine::Transform* t = target->transform(); t; t = t->parent())
            path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
        return path;
    }
    // A failed ASSERT leaves only this helper and the calling test goes on. The two frames play
    // the tap and take 0.04 s, which the half-way check of the roll relies on.
    void tap(engine::GameObject* target) {
        ASSERT_TRUE(engine::ui_gestures::tap(pathTo(target)));
        frames(2, 0.02f);
    }
    static engine::ScriptedInput& input() { return engine::ScriptedInput::instance(); }

    engine::GameObject* layer = nullptr;
    // Half of 480×270. The stick tests give their touches as offsets from this point.
    const Vector2 centre{240.0f, 135.0f};
};

// Compares each axis by itself, so a failure names the axis that is off.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---------------------------------------------------------------- rolling object

struct Rolling {
    UIRollingObject* widget;
    engine::GameObject* a;
    engine::GameObject* b;
    // World positions in order: 0 above the mask's view, 1 the visible place, 2 the waiting place
    // below.
    Vector3 places[3];
};

// Finds the plates and places by the names the template gives them, unchecked, so a renamed child
// breaks every rolling test here. The places are read before any roll starts.
Rolling makeRolling(engine::GameObject* layer) {
    engine::GameObject* go = buildRollingObject(layer->transform(), {100, 40});
    Rolling r{go->getComponent<UIRollingObject>(), go->transform()->find("Mask/PlateA")->gameObject(),
              go->transform()->find("Mask/PlateB")->gameObject(), {}};
    for (int i = 0; i < 3; ++i) r.places[i] = go->transform()->find("Position/Position" + std::to_string(i))->position();
    return r;
}

TEST_F(DragWidgetTest, TwoQuickClicksRollOnceAndSwapThePlates) {
    Rolling r = makeRolling(layer);
    frame(0.02f);
    EXPECT_TRUE(r.a->activeSelf());
    EXPECT_FALSE(r.b->activeSelf());
    expectNear(r.a->transform()->position(), r.places[1]);
    expectNear(r.b->transform()->position(), r.places[2]);

    // The plate's parent is the mask and the mask's parent is the widget, so this taps the rolling
    // object itself and not a plate.
    tap(r.a->transform()->parent()->parent()->gameObject());
    EXPECT_TRUE(r.widget->m_isRolling);
    // Half-way: A leaving up toward place 0, B coming up from below.
    const float aY = r.a->transform()->position().y;
    // Only 0.04 s have passed since the tap, so A must be between places 1 and 0. A rolling time
    // as short as that would make this check fail.
    EXPECT_GT(aY, r.places[1].y);
    EXPECT_LT(aY, r.places[0].y);
    EXPECT_TRUE(r.b->activeSelf());
    tap(r.a->transform()->parent()->parent()->gameObject());  // ignored: a roll runs
    frames(10, 0.05f);

    EXPECT_FALSE(r.widget->m_isRolling);
    // Index 1 means that exactly one roll took effect; a second one, had the repeated tap counted,
    // would have brought it back to 0.
    EXPECT_EQ(r.widget->m_activeObjectIndex, 1);
    EXPECT_TRUE(r.b->activeSelf());
    EXPECT_FALSE(r.a->activeSelf());
    expectNear(r.b->transform()->position(), r.places[1]);
    // The plate that left at the top ends at the bottom place, ready to come up in the next roll.
    expectNear(r.a->transform()->position(), r.places[2]);
}

// The roll gets a single 0.05 s frame before the object is hidden. No frame runs between the
// enable and the checks, so enabling itself must finish the roll; if m_isRolling stayed true,
// later clicks would be ignored.
TEST_F(DragWidgetTest, ARollCutShortByHidingFinishesOnEnableAndClicksStillWork) {
    Rolling r = makeRolling(layer);
    frame(0.02f);
    engine::GameObject* root = r.widget->gameObject();
    r.widget->onClick();
    frame(0.05f);
    root->setActive(false);
    frames(10, 0.05f);
    root->setActive(true);
    EXPECT_FALSE(r.widget->m_isRolling);
    EXPECT_EQ(r.widget->m_activeObjectIndex, 1);
    expectNear(r.b->transform()->position(), r.places[1]);
    frame(0.02f);
    // A second roll swaps the plates back, so the index returns from 1 to 0 and A is in view
    // again.
    r.widget->onClick();
    frames(10, 0.05f);
    EXPECT_EQ(r.widget->m_activeObjectIndex, 0);
    expectNear(r.a->transform()->position(), r.places[1]);
}

// No frame runs after the click, so onClick must complete the swap itself. The NaN check covers
// the division of elapsed time by a rolling time of zero.
TEST_F(DragWidgetTest, ARollingTimeOfZeroSwapsAtOnce) {
    Rolling r = makeRolling(layer);
    r.widget->m_rollingTime = 0.0f;
    frame(0.02f);
    r.widget->onClick();
    EXPECT_FALSE(r.widget->m_isRolling);
    EXPECT_EQ(r.widget->m_activeObjectIndex, 1);
    expectNear(r.b->transform()->position(), r.places[1]);
    EXPECT_FALSE(std::isnan(r.a->transform()->position().y));
}

TEST_F(DragWidgetTest, ARollingObjectWithWrongChildrenLogsAndStaysInert) {
    // Created inactive so that the mask and places can be assigned before the widget wakes and
    // counts its children. The mask has one child here, where the working template has two plates.
    engine::GameObject* go = engine::GameObject::create("Rolling", layer->transform(), false);
    go->addComponent<engine::RectTransform>();
    engine::GameObject* mask = engine::GameObject::create("Mask", go->transform());
    mask->addComponent<engine::RectMask>();
    engine::GameObject::create("Only", mask->transform());
    engine::GameObject* places = engine::GameObject::create("Position", go->transform());
    for (int i = 0; i < 3; ++i) engine::GameObject::create("P", places->transform());
    auto* rolling = go->addComponent<UIRollingObject>();
    rolling->m_mask = mask;
    rolling->m_position = places;
    go->setActive(true);
    EXPECT_TRUE(logged(engine::LogType::Error, "Invalid rolling child count"));
    frame(0.02f);
    // After the failed set-up a click must not start a roll, since there is no second plate to
    // move.
    rolling->onClick();
    frames(3, 0.05f);
    EXPECT_FALSE(rolling->m_isRolling);
}

// ---------------------------------------------------------------- stick

RecordingStick* makeStick(engine::GameObject* layer) {
    // The object stays inactive until the knob is assigned, so the stick does not wake without
    // one. The image gives the pointer something to hit.
    engine::GameObject* go = engine::GameObject::create("Stick", layer->transform(), false);
    go->addComponent<engine::RectTransform>()->setSizeDelta({100, 100});
    go->addComponent<engine::Image>();
    engine::GameObject* knob = engine::GameObject::create("Knob", go->transform());
    knob->addComponent<engine::RectTransform>()->setSizeDelta({40, 40});
    auto* stick = go->addComponent<RecordingStick>();
    stick->m_stick = knob;
    go->setActive(true);
    return stick;
}

TEST_F(DragWidgetTest, AStickPressedOffCentreReportsZeroThereAndTheFullDistanceFarOut) {
    RecordingStick* stick = makeStick(layer);
    frame(0.02f);
    // The radius is half of the 100 unit width set in makeStick.
    EXPECT_FLOAT_EQ(stick->radius(), 50.0f);
    EXPECT_EQ(stick->distance, 0.0f);  // not pressed: zero every frame

    // The finger goes down off centre, moves 30 to the right and comes back. Distance is measured
    // from the press point and so returns to 0, while the knob is placed relative to the stick's
    // centre and stays at (20, 10).
    const Vector2 press = centre + Vector2(20, 10);
    input().touchDown(0, press).nextFrame().touchMove(0, press + Vector2(30, 0)).nextFrame().touchMove(0, press).nextFrame();
    frames(3, 0.02f);
    EXPECT_TRUE(stick->m_isDown);
    expectNear(stick->dir, {0, 0, 0});
    EXPECT_EQ(stick->distance, 0.0f);
    expectNear(stick->m_stick->transform()->localPosition(), {20, 10, 0});

    // The pointer is now 300 to the right of the centre, so the knob stops at the radius, 50.
    input().touchMove(0, centre + Vector2(300, 0)).nextFrame();
    frame(0.02f);
    expectNear(stick->m_stick->transform()->localPosition(), {50, 0, 0});  // on the circle
    // From the press at (20, 10) to (300, 0) is 280 across and 10 down, about 280.18. The reported
    // distance is therefore not limited to the radius, while the direction has length 1.
    EXPECT_NEAR(stick->distance, std::sqrt(280.0f * 280.0f + 100.0f), 1e-3f);
    EXPECT_NEAR(glm::length(stick->dir), 1.0f, 1e-5f);

    input().touchUp(0, centre + Vector2(300, 0)).nextFrame();
    frames(2, 0.02f);
    EXPECT_FALSE(stick->m_isDown);
    expectNear(stick->m_stick->transform()->localPosition(), {0, 0, 0});
    EXPECT_EQ(stick->distance, 0.0f);
}

// The checks follow setActive(false) with no frame between, so the disable itself must release the
// stick, report zero and centre the knob.
TEST_F(DragWidgetTest, AStickDisabledWhilePressedReleases) {
    RecordingStick* stick = makeStick(layer);
    frame(0.02f);
    input().touchDown(0, centre).nextFrame().touchMove(0, centre + Vector2(40, 0)).nextFrame();
    frames(2, 0.02f);
    ASSERT_TRUE(stick->m_isDown);
    ASSERT_GT(stick->distance, 0.0f);
    stick->gameObject()->setActive(false);
    EXPECT_FALSE(stick->m_isDown);
    EXPECT_EQ(stick->distance, 0.0f);
    expectNear(stick->m_stick->transform()->localPosition(), {0, 0, 0});
    // The finger is still down in the scripted input, so it is lifted to end the touch and show
    // that a late release does no harm to a hidden stick.
    input().touchUp(0, centre + Vector2(40, 0)).nextFrame();
    frame(0.02f);
}

// ---------------------------------------------------------------- drag widget

TEST_F(DragWidgetTest, APanelDraggedPastTheRightEdgeStopsThereAndATapFlipsTheFold) {
    engine::GameObject* panel = buildDragWidget(layer->transform(), {100, 60});
    auto* widget = panel->getComponent<UIDragWidget>();
    std::vector<bool> folds;
    // The last argument is the starting fold state, which is why the first tap reports false and
    // the second true. Setting the callback does not call it.
    widget->setFoldCallback([&](bool isFoldOut) { folds.push_back(isFoldOut); }, true);
    frame(0.02f);
    // A move of 400 would carry the panel off the screen. It is 100 wide, so its centre stops at
    // 480 - 50 = 430, and its height does not change.
    ASSERT_TRUE(engine::ui_gestures::drag(pathTo(panel), {400, 0}, 5));
    frames(8, 0.02f);
    EXPECT_NEAR(panel->transform()->position().x, 480.0f - 50.0f, 1e-3f);
    EXPECT_NEAR(panel->transform()->position().y, 135.0f, 1e-3f);
    EXPECT_TRUE(folds.empty());  // a drag is no tap
    tap(panel);
    EXPECT_EQ(folds, std::vector<bool>{false});
    tap(panel);
    EXPECT_EQ(folds, (std::vector<bool>{false, true}));
}

// A 600 wide panel cannot fit into 480, so x is held at the middle, 240, whatever the drag asks
// for. The other axis still moves freely: 135 - 40 = 95.
TEST_F(DragWidgetTest, APanelWiderThanTheScreenIsCentredOnThatAxis) {
    engine::GameObject* panel = buildDragWidget(layer->transform(), {600, 60});
    frame(0.02f);
    ASSERT_TRUE(engine::ui_gestures::drag(pathTo(panel), {100, -40}, 5));
    frames(8, 0.02f);
    EXPECT_NEAR(panel->transform()->position().x, 240.0f, 1e-3f);
    EXPECT_NEAR(panel->transform()->position().y, 95.0f, 1e-3f);
}

// ---------------------------------------------------------------- drag item

class DragItemTest : public DragWidgetTest {
protected:
    void SetUp() override {
        DragWidgetTest::SetUp();
        engine::Builder("Pools").with<PoolHelper>().build();
        // The template is registered before the pool is created, because the pool makes its items
        // from this key.
        engine::Templates::add(kItem, [](engine::Transform* parent) { return buildDragItem(parent); });
        pool = PoolHelper::instance()->createPool(kItem, 1, -1, true, false, 1);
        ASSERT_NE(pool, nullptr);
    }
    // The template, the pool and each pop must use the same key.
    static constexpr const char* kItem = "UI/Test/DragItem";
    Pool* pool = nullptr;
};

TEST_F(DragItemTest, ADragItemFollowsThePointerAndReturnsOnRelease) {
    // The finger is down, and a frame has made that known, before the item is taken, as an item
    // initialized with no pointer held goes straight back.
    input().touchDown(0, {100, 100}).nextFrame();
    frame(0.02f);
    auto* item = PoolHelper::instance()->pop<UIDragItem>(kItem);
    ASSERT_NE(item, nullptr);
    item->initialize();
    // No frame has run since initialize, so initialize itself must put the item at the pointer.
    expectNear(item->transform()->position(), {100, 100, 0});
    input().touchMove(0, {160, 90}).nextFrame();
    frame(0.02f);
    expectNear(item->transform()->position(), {160, 90, 0});
    EXPECT_EQ(pool->popCount(), 1);
    input().touchUp(0, {160, 90}).nextFrame();
    frames(2, 0.02f);
    // The release gives the item back to the pool, which switches it off but keeps it, so the
    // pointer can still be read below.
    EXPECT_EQ(pool->popCount(), 0);
    EXPECT_FALSE(item->gameObject()->activeSelf());
}

// With no finger down there is no release to wait for, so the item must return by itself in the
// first frame or it would stay out of the pool.
TEST_F(DragItemTest, ADragItemMadeWithoutAPointerHeldReturnsInTheNextFrame) {
    auto* item = PoolHelper::instance()->pop<UIDragItem>(kItem);
    ASSERT_NE(item, nullptr);
    item->initialize();
    frame(0.02f);
    EXPECT_EQ(pool->popCount(), 0);
}

// ---------------------------------------------------------------- render texture drag

TEST_F(DragWidgetTest, TheTextureDragTurnsWithinItsRangeAndADragLeftPassesIt) {
    engine::GameObject* view = buildRenderTextureDrag(layer->transform(), {200, 150});
    auto* drag = view->getComponent<UIRenderTextureDrag>();
    engine::GameObject* target = engine::GameObject::create("Car");
    // Starts a turn of 90 degrees a second, which is 11.25 degrees for each 0.125 s frame below.
    drag->startRotation(target, 90.0f);
    // 40 frames of 0.125 s are 5 s, or 450 degrees. That is more than a full turn, so the angle
    // must wrap at least once; 0 is outside the range and 360 inside it.
    for (int i = 0; i < 40; ++i) {
        frame(0.125f);
        EXPECT_GT(drag->m_rotationY, 0.0f);
        EXPECT_LE(drag->m_rotationY, 360.0f);
    }
    // The angle just before the drag, from which the bounds below are measured.
    const float before = drag->m_rotationY;
    ASSERT_TRUE(engine::ui_gestures::drag(pathTo(view), {-100, 0}, 5));
    frames(8, 0.125f);
    // The drag adds 2 × 100 degrees; the turn stands still while dragged (the press frame and
    // the frames after the release turn 90 degrees a second).
    EXPECT_GT(drag->m_rotationY, 360.0f);
    // The turn lowers the angle, so the result must be under the full 200 degrees of the drag. All
    // 8 frames of turning would take off 8 × 0.125 × 90 = 90, so it must also be above before +
    // 110.
    EXPECT_LT(drag->m_rotationY, before + 200.0f);
    EXPECT_GT(drag->m_rotationY, before + 200.0f - 8 * 0.125f * 90.0f);
    // Ends the turning. One frame is allowed to pass before the angle is noted, and four more must
    // then leave it exactly the same.
    drag->Dispose();
    frame(0.125f);
    const float stopped = drag->m_rotationY;
    frames(4, 0.125f);
    EXPECT_EQ(drag->m_rotationY, stopped);
}

}  // namespace
}  // namespace kit_tests
