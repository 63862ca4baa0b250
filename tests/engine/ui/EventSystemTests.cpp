// Pointer events: scripted gestures with the events they must give, hit testing, triggers, and
// handlers that destroy or hide their object.
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestTree.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using ui_test::rect;

namespace {

// One log shared by all recorders, so the order of events across different objects can be
// compared. It outlives a test, which is why SetUp clears it.
std::vector<std::string> g_events;

// Records the pointer events its object gets (no drag interfaces: drags go to the parent).
class Recorder : public Component, public IPointerEnterHandler, public IPointerExitHandler, public IPointerDownHandler,
                 public IPointerUpHandler, public IPointerClickHandler {
public:
    void onPointerEnter(PointerEventData&) override { log("enter"); }
    void onPointerExit(PointerEventData&) override { log("exit"); }
    void onPointerDown(PointerEventData&) override { log("down"); }
    void onPointerUp(PointerEventData&) override { log("up"); }
    void onPointerClick(PointerEventData&) override { log("click"); }

private:
    // Entries have the form object:event, such as "A:down"; the expected lists depend on the
    // object names given in SetUp.
    void log(const char* what) { g_events.push_back(gameObject()->name() + ":" + what); }
};

// Handles drags and nothing else. It sits on the list, so a drag that starts on a button has to
// find its handler by going up the tree.
class DragRecorder : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void onBeginDrag(PointerEventData&) override { g_events.push_back(gameObject()->name() + ":begindrag"); }
    void onDrag(PointerEventData&) override { g_events.push_back(gameObject()->name() + ":drag"); }
    void onEndDrag(PointerEventData&) override { g_events.push_back(gameObject()->name() + ":enddrag"); }
};

// Each test works on a list with two buttons, A above B, on a 1280x720 screen. Gestures are queued
// on the script first and take effect only as frames run, filling the shared log.
class EventSystemTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
        Screen::setSize(1280, 720);
        EventSystem::instance();
        canvas = ui_test::canvas("Canvas");
        list = rect("List", canvas->transform(), {400, 400});
        // A transparent image still takes hits, so the list lies behind its buttons as a target of
        // its own.
        list->gameObject()->addComponent<Image>()->setColor(Color::clear());
        list->gameObject()->addComponent<DragRecorder>();
        a = button("A", {0, 100});
        b = button("B", {0, -100});
        // Runs one frame before any gesture, so that centreOf() reads rectangles which have
        // already been laid out.
        frame();
    }
    // The image makes the object hittable and the recorder logs its events. There is no Button
    // component here; tests that need clicks counted add one. A spans 540 to 740 across and 420 to
    // 500 up the screen.
    RectTransform* button(const char* name, Vector2 pos) {
        RectTransform* r = rect(name, list->transform(), {200, 80}, pos);
        r->gameObject()->addComponent<Image>();
        r->gameObject()->addComponent<Recorder>();
        return r;
    }
    // Gives a plain screen point that does not follow the object. A point taken before a move
    // still names the old place, which several tests rely on.
    static Vector2 centreOf(const RectTransform* r) {
        const Rect s = r->screenRect();
        return {s.x + s.width / 2, s.y + s.height / 2};
    }
    // Returns the whole log since it was last cleared, not just the events of these n frames. n
    // must cover the queued steps, or the final events will be absent.
    std::vector<std::string> run(int n) {
        frames(n);
        return g_events;
    }
    using Events = std::vector<std::string>;
    ScriptedInput& s = ScriptedInput::instance();
    Canvas* canvas = nullptr;
    RectTransform* list = nullptr;
    RectTransform* a = nullptr;
    RectTransform* b = nullptr;
};

TEST_F(EventSystemTest, TapGivesEnterDownUpClickExit) {
    ASSERT_TRUE(ui_gestures::tap("Canvas/List/A"));
    // A finger has no hover, so the enter comes with the press and the exit follows the click when
    // the finger lifts.
    EXPECT_EQ(run(3), (Events{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

TEST_F(EventSystemTest, PressMoveWithinThresholdReleaseStillClicks) {
    const Vector2 c = centreOf(a);
    // The 6 pixel move stays inside the drag threshold and also inside A, whose half width is 100,
    // so the press is still a click.
    s.touchDown(0, c).nextFrame().touchMove(0, c + Vector2(6, 0)).nextFrame().touchUp(0, c + Vector2(6, 0));
    EXPECT_EQ(run(3), (Events{"A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

TEST_F(EventSystemTest, DragPastThresholdOverTheButtonsGoesToTheListAndCancelsTheClick) {
    // The path starts at A's centre, y = 460, and ends at B's, y = 260. Halfway, at 360, it is
    // over the bare list, since A ends at 420 and B begins at 300.
    ASSERT_TRUE(ui_gestures::drag("Canvas/List/A", {0, -200}, 2));
    // A gets its up before the list's begindrag, because the press is given up when another object
    // takes the drag. B is entered and left but never pressed, and no click appears.
    EXPECT_EQ(run(5), (Events{"A:enter", "A:down", "A:exit", "A:up", "List:begindrag", "List:drag", "B:enter", "List:drag",
                              "List:enddrag", "B:exit"}));
}

TEST_F(EventSystemTest, TwoFingersOnTwoButtonsClickBoth) {
    // The script lifts finger 1 before finger 0 within one step, yet A's events come first:
    // touches of one frame are handled in finger order.
    s.touchDown(0, centreOf(a)).touchDown(1, centreOf(b)).nextFrame().touchUp(1, centreOf(b)).touchUp(0, centreOf(a));
    EXPECT_EQ(run(2), (Events{"A:enter", "A:down", "B:enter", "B:down", "A:up", "A:click", "A:exit", "B:up", "B:click", "B:exit"}));
}

TEST_F(EventSystemTest, FingerSlidingBetweenButtonsWithoutADragHandlerReleasesWithoutClick) {
    // A disabled component does not count as a drag handler, so the movement leaves the press with
    // A.
    list->gameObject()->getComponent<DragRecorder>()->setEnabled(false);
    s.touchDown(0, centreOf(a)).nextFrame().touchMove(0, centreOf(b)).nextFrame().touchUp(0, centreOf(b));
    // The up goes to A, which took the press, though the finger is over B by then. The two differ,
    // so neither is clicked.
    EXPECT_EQ(run(3), (Events{"A:enter", "A:down", "A:exit", "B:enter", "A:up", "B:exit"}));
}

TEST_F(EventSystemTest, MouseHoverEntersAndExitsAndTheMouseIsOnePointer) {
    // Four steps, one per frame: hover, press, release, and a move to a corner outside the list.
    s.mouseMove(centreOf(a)).nextFrame().mouseDown(0, centreOf(a)).nextFrame().mouseUp(0, centreOf(a)).nextFrame().mouseMove({5, 5});
    EXPECT_EQ(run(1), (Events{"A:enter"}));
    // Pointer -1 is the mouse itself, apart from the finger that its left button imitates.
    EXPECT_TRUE(EventSystem::instance().isPointerOverGameObject(-1));
    // The left button also reports as finger 0: one press, one click.
    // The mouse pointer leaves as the finger comes.
    EXPECT_EQ(run(3), (Events{"A:enter", "A:exit", "A:enter", "A:down", "A:up", "A:click", "A:exit"}));
    EXPECT_FALSE(EventSystem::instance().isPointerOverGameObject(-1));
}

TEST_F(EventSystemTest, HitTestingOrderMasksGroupsBlockersAndInactiveObjects) {
    auto& es = EventSystem::instance();
    const Vector2 pa = centreOf(a);
    // Hits come front to back: A is drawn over its parent and therefore stands first.
    ASSERT_EQ(es.raycastAll(pa), (std::vector<GameObject*>{a->gameObject(), list->gameObject()}));

    Canvas* top = ui_test::canvas("Top", 5);
    RectTransform* blocker = rect("Blocker", top->transform(), {2000, 2000});
    blocker->gameObject()->addComponent<Image>()->setColor(Color::clear());  // transparent, still hit
    frame();
    EXPECT_EQ(es.raycastAll(pa).front(), blocker->gameObject());
    // The sorting order of the canvases decides before the tree does. At 5 the blocker covers
    // everything, at -5 it falls behind A, and the change shows without another frame.
    top->setSortingOrder(-5);
    EXPECT_EQ(es.raycastAll(pa).front(), a->gameObject());
    blocker->gameObject()->setActive(false);

    auto* group = list->gameObject()->addComponent<CanvasGroup>();
    // The group stops hits for the list and for its children, although their images remain raycast
    // targets.
    group->setBlocksRaycasts(false);
    EXPECT_TRUE(es.raycastAll(pa).empty());
    // A gets a group of its own that ignores those above it, so A can be hit again while the list
    // stays out.
    a->gameObject()->addComponent<CanvasGroup>()->setIgnoreParentGroups(true);
    EXPECT_EQ(es.raycastAll(pa), (std::vector<GameObject*>{a->gameObject()}));
    // The list's group must go before the mask is checked, or the list would be missing from the
    // hits for the wrong reason.
    destroyImmediate(group);

    auto* mask = list->gameObject()->addComponent<RectMask>();
    // The list covers 160 to 560 up the screen, so cutting 150 from the top leaves hits up to 410.
    // A's centre at 460 is beyond that, for the button and the list alike.
    mask->setPadding({0, 0, 0, 150});  // the top 150 of the list is outside: A is cut off at its centre
    EXPECT_EQ(es.raycastAll(pa), (std::vector<GameObject*>{}));
    mask->setPadding({0, 0, 0, 0});
    // With the mask open again, an image that is no raycast target lets the hit through to the
    // list behind.
    a->gameObject()->getComponent<Image>()->setRaycastTarget(false);
    EXPECT_EQ(es.raycastAll(pa), (std::vector<GameObject*>{list->gameObject()}));
}

TEST_F(EventSystemTest, HandlerDestroyingItsObjectAndTriggerRemovingItsEntryAreSafe) {
    auto* trigger = b->gameObject()->addComponent<EventTrigger>();
    int downs = 0;
    int32_t self = 0;
    // The id is captured by reference, since add() returns it only after the handler has been
    // made; it is set by the time a press arrives.
    self = trigger->add(EventTriggerType::PointerDown, [&](PointerEventData&) {
        ++downs;
        trigger->remove(self);  // removes itself while it runs
    });
    // Pins the numeric value of this event type, so that renumbering the enum fails here.
    ASSERT_EQ(static_cast<int32_t>(EventTriggerType::PointerDown), 2);
    ASSERT_TRUE(ui_gestures::tap("Canvas/List/B"));
    // The second tap finds the entry gone, so the counter stays at 1.
    ASSERT_TRUE(ui_gestures::tap("Canvas/List/B"));
    frames(4);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(trigger->count(EventTriggerType::PointerDown), 0);

    auto* btn = a->gameObject()->addComponent<Button>();
    int clicks = 0;
    // destroy() takes effect later, so the second listener still runs for the same click: the
    // count reaches 2, and the lookup by path fails after the frames.
    btn->addOnClick([&] {
        ++clicks;
        destroy(a->gameObject());
    });
    btn->addOnClick([&] { ++clicks; });  // the object is still there until the frame ends
    g_events.clear();
    ASSERT_TRUE(ui_gestures::tap("Canvas/List/A"));
    frames(3);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(GameObject::find("Canvas/List/A"), nullptr);
    // A press whose object goes before release is dropped.
    RectTransform* c = button("C", {0, 100});
    c->gameObject()->addComponent<Button>()->addOnClick([&] { ++clicks; });
    frame();
    s.touchDown(0, centreOf(c));
    frame();
    // Destroys the object at once, between press and release, unlike the deferred destroy() above.
    destroyImmediate(c->gameObject());
    // The point is written out because c is no longer valid. It is where C's centre was: 640
    // across and 360 + 100 up.
    s.touchUp(0, {640, 460});
    frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, ButtonTintIsDrawnNotWrittenAndDisabledGroupsStopClicks) {
    auto* button = a->gameObject()->addComponent<Button>();
    int clicks = 0;
    button->addOnClick([&] { ++clicks; });
    s.touchDown(0, centreOf(a));
    frame();
    // The button keeps its tint apart from the image's colour, which stays white while pressed.
    // Code that reads or sets the image colour is thus not disturbed by button states.
    EXPECT_EQ(button->currentTint(), button->colors.pressed);
    EXPECT_EQ(a->gameObject()->getComponent<Image>()->color(), Color::white());
    s.touchUp(0, centreOf(a));
    frame();
    EXPECT_EQ(clicks, 1);
    // The group sits on the parent and still reaches the button: the tap adds no click and the
    // tint turns to the disabled one.
    list->gameObject()->addComponent<CanvasGroup>()->setInteractable(false);
    ASSERT_TRUE(ui_gestures::tap("Canvas/List/A"));
    frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentTint(), button->colors.disabled);
}

// Apart from the second canvas near the end, no frame runs between a change and the hit test after
// it, so the results must be brought up to date by the query itself.
TEST_F(EventSystemTest, HitTestsFollowEveryChangeMadeBetweenThem) {
    // The hit tests keep what they walked from one test to the next: each change must show.
    auto& es = EventSystem::instance();
    const Vector2 pa = centreOf(a);
    using Hits = std::vector<GameObject*>;
    GameObject* A = a->gameObject();
    GameObject* L = list->gameObject();
    ASSERT_EQ(es.raycastAll(pa), (Hits{A, L}));
    ASSERT_EQ(es.raycastAll(pa), (Hits{A, L}));  // asked again, unchanged

    a->setAnchoredPosition({0, -100});  // A moves onto B
    EXPECT_EQ(es.raycastAll(pa), (Hits{L}));
    // Both buttons now share one place, and sibling order alone decides which is in front.
    EXPECT_EQ(es.raycastAll(centreOf(b)), (Hits{b->gameObject(), A, L}));  // B is drawn after A: on top
    b->transform()->setAsFirstSibling();  // now A is drawn last
    EXPECT_EQ(es.raycastAll(centreOf(b)), (Hits{A, b->gameObject(), L}));
    b->transform()->setAsLastSibling();
    a->setAnchoredPosition({0, 100});

    // Moved by 1000, the list starts at 1440 and no longer covers the old point. The canvas is
    // then put back, as the later checks use the same point.
    canvas->transform()->setLocalPosition(canvas->transform()->localPosition() + Vector3(1000, 0, 0));  // the canvas moves
    EXPECT_TRUE(es.raycastAll(pa).empty());
    canvas->transform()->setLocalPosition(canvas->transform()->localPosition() - Vector3(1000, 0, 0));
    EXPECT_EQ(es.raycastAll(pa), (Hits{A, L}));

    a->setSizeDelta({10, 10});  // a shape change
    // The 10x10 button reaches 5 pixels from its centre, so a point 20 away passes it and meets
    // the list.
    EXPECT_EQ(es.raycastAll(pa + Vector2(20, 0)), (Hits{L}));
    a->setSizeDelta({200, 80});

    // The size delta stays 200x80 but the button shows as 20x8, reaching 10 pixels to each side.
    // The same point therefore misses again.
    a->transform()->setLocalScale({0.1f, 0.1f, 1});  // a scale, through the world matrix
    EXPECT_EQ(es.raycastAll(pa + Vector2(20, 0)), (Hits{L}));
    a->transform()->setLocalScale({1, 1, 1});

    // Under a parent that has no graphic of its own: deactivating it, moving it.
    RectTransform* holder = rect("Holder", canvas->transform(), {10, 10}, {500, 0});
    RectTransform* leaf = rect("Leaf", holder->transform(), {50, 50});
    const Vector2 pl = centreOf(leaf);
    EXPECT_TRUE(es.raycastAll(pl).empty());
    Image* img = leaf->gameObject()->addComponent<Image>();  // a graphic added
    EXPECT_EQ(es.raycastAll(pl), (Hits{leaf->gameObject()}));
    holder->gameObject()->setActive(false);
    EXPECT_TRUE(es.raycastAll(pl).empty());
    holder->gameObject()->setActive(true);
    EXPECT_EQ(es.raycastAll(pl), (Hits{leaf->gameObject()}));
    img->setEnabled(false);
    EXPECT_TRUE(es.raycastAll(pl).empty());
    img->setEnabled(true);
    holder->transform()->setLocalPosition(holder->transform()->localPosition() + Vector3(0, 200, 0));
    EXPECT_TRUE(es.raycastAll(pl).empty());
    EXPECT_EQ(es.raycastAll(pl + Vector2(0, 200)), (Hits{leaf->gameObject()}));

    // Reparenting under A, destroying.
    leaf->transform()->setParent(a->transform(), false);
    leaf->setAnchoredPosition({0, 0});
    EXPECT_EQ(es.raycastAll(pa), (Hits{leaf->gameObject(), A, L}));
    destroyImmediate(leaf->gameObject());
    EXPECT_EQ(es.raycastAll(pa), (Hits{A, L}));
    // A second canvas enabled and a canvas disabled.
    Canvas* top = ui_test::canvas("Top", 2);
    rect("Cover", top->transform(), {2000, 2000})->gameObject()->addComponent<Image>();
    frame();
    EXPECT_EQ(es.raycastAll(pa).size(), 3u);
    // Disabling the Canvas component is enough to remove its graphics from the hits; its object
    // stays active.
    top->setEnabled(false);
    EXPECT_EQ(es.raycastAll(pa), (Hits{A, L}));
}

TEST_F(EventSystemTest, RightAndMiddleMouseButtonsArePointersOfTheirOwnWithTheirButton) {
    std::vector<std::string> got;
    auto* trigger = a->gameObject()->addComponent<EventTrigger>();
    for (auto [type, name] : {std::pair{EventTriggerType::PointerDown, "down"}, std::pair{EventTriggerType::PointerUp, "up"},
                              std::pair{EventTriggerType::PointerClick, "click"}})
        trigger->add(type, [&got, name = std::string(name)](PointerEventData& e) {
            got.push_back(name + ":" + std::to_string(e.button) + ":" + std::to_string(e.pointerId));
        });
    auto* button = a->gameObject()->addComponent<Button>();
    int clicks = 0;
    button->addOnClick([&] { ++clicks; });
    // With touch imitation off, the left button reports as pointer -1 instead of finger 0. The
    // setting is global, so it is turned back on at the end.
    Input::setMouseAsTouch(false);
    const Vector2 c = centreOf(a);
    s.mouseMove(c).nextFrame().mouseDown(1, c).nextFrame().mouseUp(1, c).nextFrame().mouseDown(2, c).nextFrame();
    frames(4);
    // The right button is pointer -2 and the middle one -3. The middle button is still held after
    // these four frames, so its up and click are not in the list yet.
    EXPECT_EQ(got, (std::vector<std::string>{"down:1:-2", "up:1:-2", "click:1:-2", "down:2:-3"}));
    EXPECT_EQ(clicks, 0);  // a button answers the left button only
    EXPECT_NE(button->currentTint(), button->colors.pressed);
    // The middle button held while the left one clicks: two pointers, each its own press.
    got.clear();
    s.mouseDown(0, c).nextFrame().mouseUp(0, c).nextFrame().mouseUp(2, c).nextFrame();
    frames(3);
    // The left click begins and ends while the middle press goes on, and the middle button still
    // gets its own click afterwards.
    EXPECT_EQ(got, (std::vector<std::string>{"down:0:-1", "up:0:-1", "click:0:-1", "up:2:-3", "click:2:-3"}));
    EXPECT_EQ(clicks, 1);
    Input::setMouseAsTouch(true);
}

}  // namespace

// A canvas nested under another that sorts itself is hit as a root in its own order (as it is
// drawn), not in its place in the tree; without the override it is hit where it stands.
TEST_F(EventSystemTest, NestedCanvasThatOverridesSortingIsHitInItsOwnOrder) {
    auto& es = EventSystem::instance();
    // A box under the list, drawn first in the tree; a cover over it drawn later.
    RectTransform* box = rect("Box", list->transform(), {200, 80}, {0, 100});
    box->gameObject()->addComponent<Image>();
    auto* nested = box->gameObject()->addComponent<Canvas>();
    // Box covers the same place as A but is now the list's first child, so it is drawn before A.
    box->transform()->setSiblingIndex(0);
    RectTransform* cover = rect("Cover", canvas->transform(), {600, 600});
    cover->gameObject()->addComponent<Image>()->setColor(Color::clear());
    frame();
    const Vector2 p = centreOf(box);
    // Without the override the nested canvas keeps its place in the tree, under the later cover.
    EXPECT_EQ(es.raycastAll(p).front(), cover->gameObject());

    nested->setSortingOrder(10);
    nested->setOverrideSorting(true);
    const auto& hits = es.raycastAll(p);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), box->gameObject());
    // The box can be reached through the main canvas's tree as well as through its own root; it
    // must not be reported from both.
    EXPECT_EQ(std::count(hits.begin(), hits.end(), box->gameObject()), 1);  // hit once, as its own root

    nested->setSortingOrder(-10);  // below the main canvas now
    EXPECT_EQ(es.raycastAll(p).front(), cover->gameObject());
    nested->setOverrideSorting(false);
    EXPECT_EQ(es.raycastAll(p).front(), cover->gameObject());
}
