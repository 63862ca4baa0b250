// The scroll view: item indices by each way of adding, removal and lookups at the edges, the
// view's own Dispose and reset, the scroll extent and the grid's columns, normalised positions
// (first, middle, last item, both axes, nothing to scroll, no items), smooth and immediate
// scrolls frame by frame, a press that stops a scroll, and the tab bar kept in step.
#include "tests/ui/kit/WidgetTest.h"

#include "engine/core/Builder.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/Templates.h"
#include "engine/ui/LayoutGroup.h"

#include <cmath>

namespace kit_tests {

namespace {

// Counts the calls it gets, so tests can tell that a click or a refresh reached this very item.
class RowItem : public UIScrollItem {
public:
    int clicks = 0;
    int refreshes = 0;
    void onClick() override { ++clicks; }
    void refresh() override { ++refreshes; }
};
// A second type without behaviour, for asking for an item under the wrong type.
class OtherItem : public UIScrollItem {};

constexpr const char* kRow = "UI/Test/Row";
constexpr const char* kOther = "UI/Test/Other";

void registRows(const engine::Vector2& size) {
    for (const char* path : {kRow, kOther}) {
        const bool other = std::string(path) == kOther;
        // The size and the flag are captured by value because the registered function is called
        // after this loop has ended.
        engine::Templates::add(path, [size, other](engine::Transform* p) {
            // Created inactive and switched on once the components are in place, so that they wake
            // up together on a complete object.
            engine::GameObject* go = engine::GameObject::create(other ? "Other" : "Row", p, false);
            go->addComponent<engine::RectTransform>()->setSizeDelta(size);
            if (other) go->addComponent<OtherItem>();
            else go->addComponent<RowItem>();
            go->setActive(true);
            return go;
        });
    }
}

}  // namespace

class ScrollViewTest : public WidgetTest {
protected:
    // The templates must be registered before the view is built from their paths. Index 0 is a
    // RowItem and 1 an OtherItem, so 2 is the first index outside the list. Spacing 0 keeps the
    // sums in the tests simple: extent = items × size + 8 of padding.
    UIScrollView* makeView(UIScrollViewShape::eLayout layout, const engine::Vector2& itemSize = {50.0f, 30.0f}) {
        registRows(itemSize);
        UIScrollViewShape shape;
        shape.layout = layout;
        shape.size = {200.0f, 150.0f};
        shape.spacing = 0.0f;
        shape.items = {kRow, kOther};
        return buildScrollView(parent(), shape)->getComponent<UIScrollView>();
    }
    static UIScrollItem::BaseData data(int32_t prefab = 0) {
        UIScrollItem::BaseData d;
        d.itemPrefabIndex = prefab;
        return d;
    }
    // Lists the index stored in each item in list order, which lets a test see where an index and
    // a place differ.
    static std::vector<int32_t> indices(const UIScrollView* view) {
        std::vector<int32_t> out;
        for (const auto& item : view->getItemEnumerator()) out.push_back(item->itemIndex());
        return out;
    }
    void fill(UIScrollView* view, int n) {
        for (int i = 0; i < n; ++i) view->addItem<RowItem>(data());
        // Sizes and positions come from the layout, so measuring needs a frame after the last add.
        frame(0.02f);  // laid out
    }
    // Counts the matching errors rather than looking for one, so a message that is logged twice is
    // noticed too.
    int errorsWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : logsOf(engine::LogType::Error)) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(ScrollViewTest, IndicesFollowTheCountBeforeEachAdd) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(view, 3);
    EXPECT_EQ(indices(view), (std::vector<int32_t>{0, 1, 2}));
    // Creates the item without listing it; adding is a separate call that also gives it its index.
    auto* first = view->instantiateItem<RowItem>(0);
    auto d = data();
    // Three items are listed, so this one gets index 3 although it goes to the front. The next add
    // then counts four.
    view->addFirstItem(first, &d);
    EXPECT_EQ(view->getItem(0), first);
    auto* last = view->instantiateItem<RowItem>(0);
    view->addLastItem(last, &d);
    EXPECT_EQ(view->getItem(4), last);
    EXPECT_EQ(indices(view), (std::vector<int32_t>{3, 0, 1, 2, 4})) << "the index given is the count before, not the place";
    EXPECT_EQ(first->transform()->parent(), view->content()->transform());
    EXPECT_EQ(first->scrollView(), view);
    // A template outside the list adds nothing and says so.
    EXPECT_EQ(view->addItem<RowItem>(data(2)), nullptr);
    EXPECT_EQ(view->addItem<RowItem>(data(-1)), nullptr);
    // One error for each of the two calls, with 2 just past the list of templates and -1 just
    // before it.
    EXPECT_EQ(errorsWith("ItemPrefabIndex"), 2);
    EXPECT_EQ(view->itemCount(), 5);
    // Another type than the template's gives none and leaves nothing in the list.
    EXPECT_EQ(view->addItem<OtherItem>(data(0)), nullptr);
    EXPECT_EQ(view->itemCount(), 5);
}

TEST_F(ScrollViewTest, AnItemUnderAnotherParentIsStillTheViewsToDispose) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    engine::GameObject* elsewhere = engine::GameObject::create("Elsewhere", parent());
    elsewhere->addComponent<engine::RectTransform>();
    auto d = data();
    // The parent decides where the item hangs in the scene, while the view's list still owns it.
    d.parent = elsewhere;
    // A Ref turns false once its object is destroyed, so it can be asked after the disposal where
    // a raw pointer could not.
    engine::Ref<RowItem> item(view->addItem<RowItem>(d));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->transform()->parent(), elsewhere->transform());
    EXPECT_EQ(view->getItemIndex(item.get()), 0);
    view->Dispose();
    EXPECT_TRUE(view->isEmpty());
    // Disposed objects go at the end of the frame, so the list is empty at once but the item only
    // after this.
    frame(0.02f);
    EXPECT_FALSE(item) << "disposed with the view";
    EXPECT_TRUE(elsewhere->activeSelf());
}

TEST_F(ScrollViewTest, DestroyingTheViewTakesItsItemsUnderOtherParentsToo) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    engine::GameObject* elsewhere = engine::GameObject::create("Elsewhere", parent());
    elsewhere->addComponent<engine::RectTransform>();
    auto d = data();
    d.parent = elsewhere;
    engine::Ref<RowItem> away(view->addItem<RowItem>(d));
    engine::Ref<RowItem> home(view->addItem<RowItem>(data()));
    engine::destroy(view->gameObject());
    frames(2, 0.02f);
    EXPECT_FALSE(home);
    EXPECT_FALSE(away);
    // The foreign parent survives and is left without children.
    EXPECT_EQ(elsewhere->transform()->childCount(), 0);
}

TEST_F(ScrollViewTest, ResizeDisposesFromTheEndOrAppendsUninitialisedCopies) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(view, 5);
    // Takes a copy of the list as Refs, because the view's own list shrinks below and the dropped
    // items are destroyed.
    std::vector<engine::Ref<UIScrollItem>> before(view->getItemEnumerator().begin(), view->getItemEnumerator().end());
    // From five down to two: the items at 2, 3 and 4 go, the ones at 0 and 1 stay as they are.
    view->resizeItem<RowItem>(2, 0);
    frame(0.02f);
    EXPECT_EQ(view->itemCount(), 2);
    EXPECT_TRUE(before[0] && before[1]);
    EXPECT_FALSE(before[2] || before[3] || before[4]);
    // From two up to five: three copies of template 1 are appended at places 2 to 4.
    view->resizeItem<OtherItem>(5, 1);
    ASSERT_EQ(view->itemCount(), 5);
    for (int i = 2; i < 5; ++i) {
        auto* added = view->getItem<OtherItem>(i);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->scrollView(), nullptr) << "not initialised";
        EXPECT_EQ(added->transform()->parent(), view->content()->transform());
    }
    view->resizeItem<RowItem>(7, 5);
    EXPECT_EQ(view->itemCount(), 5) << "a template outside the list adds nothing";
}

TEST_F(ScrollViewTest, DisposePopAndRemove) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(view, 3);
    // Instantiated but not added, so the view does not list it and must refuse to dispose of it.
    auto* stray = view->instantiateItem<RowItem>(0);
    EXPECT_FALSE(view->disposeItem(stray));
    EXPECT_FALSE(view->disposeItem(nullptr));
    engine::Ref<UIScrollItem> second(view->getItem(1));
    EXPECT_TRUE(view->disposeItem(second.get()));
    frame(0.02f);
    EXPECT_FALSE(second);
    EXPECT_EQ(view->itemCount(), 2);

    clearLogs();
    struct Case { int32_t index; bool found; };
    // Two items are left at this point, so 2 is the first index past the end.
    for (const Case c : {Case{-1, false}, Case{2, false}, Case{7, false}}) {
        EXPECT_EQ(view->popItem(c.index), nullptr) << c.index;
    }
    EXPECT_EQ(errorsWith("Invalid item index"), 3);
    // Popping takes the item out of the list and hands it to the caller, who then has to dispose
    // of it.
    engine::Ref<UIScrollItem> popped(view->popItem(1));
    ASSERT_TRUE(popped);
    engine::Ref<UIScrollItem> kept(view->getItem(0));
    view->removeItem(kept.get());
    // A wrongly queued destruction would take effect in this frame, so the check for survival
    // comes after it.
    frame(0.02f);
    EXPECT_TRUE(view->isEmpty());
    EXPECT_TRUE(popped && kept) << "handed back, not disposed";
}

TEST_F(ScrollViewTest, LookupsAtTheEdges) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    EXPECT_EQ(view->getLastItem<RowItem>(), nullptr);
    fill(view, 3);
    view->addItem<OtherItem>(data(1));
    struct Case {
        int32_t index;
        bool plainReports, genericReports;
    };
    // The list holds four items. Both lookups report a negative index, but past the end only the
    // plain one does, while the one by type gives null silently.
    for (const Case c : {Case{-1, true, true}, Case{4, true, false}, Case{5, true, false}}) {
        clearLogs();
        EXPECT_EQ(view->getItem(c.index), nullptr);
        EXPECT_EQ(errorsWith("Invalid item index"), c.plainReports ? 1 : 0) << c.index;
        clearLogs();
        EXPECT_EQ(view->getItem<RowItem>(c.index), nullptr);
        EXPECT_EQ(errorsWith("Invalid item index"), c.genericReports ? 1 : 0) << c.index;
    }
    EXPECT_EQ(view->getItem<RowItem>(3), nullptr) << "another type";
    EXPECT_NE(view->getItem<OtherItem>(3), nullptr);
    // The last item is an OtherItem. The lookup by type does not go back to the last row before
    // it.
    EXPECT_EQ(view->getLastItem<RowItem>(), nullptr);
    // The item at place 3 is of another type, so the predicate tests its pointer before reading
    // from it.
    EXPECT_EQ(view->findItem<RowItem>([](RowItem* r) { return r && r->itemIndex() == 9; }), nullptr);
    EXPECT_EQ(view->findItem<RowItem>([](RowItem* r) { return r && r->itemIndex() == 2; }), view->getItem(2));
    EXPECT_EQ(view->find<OtherItem>([](OtherItem* o) { return o != nullptr; }), view->getItem(3));
    clearLogs();
    // One index past the end: this logs the error counted below and clicks nothing.
    view->clickItem(4);
    view->clickItem(1);
    EXPECT_EQ(view->getItem<RowItem>(1)->clicks, 1);
    EXPECT_EQ(errorsWith("Invalid item index"), 1);
    view->refresh();
    EXPECT_EQ(view->getItem<RowItem>(0)->refreshes, 1);
    // A copy that was not added has no place in the list, which is shown as -1.
    EXPECT_EQ(view->getItemIndex(view->instantiateItem<RowItem>(0)), -1);
    EXPECT_EQ(view->copyItems().size(), 4u);
}

TEST_F(ScrollViewTest, DisposeLeavesTheViewUsableAgainAndAgain) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    for (int round = 0; round < 2; ++round) {
        fill(view, 3);
        view->Dispose();
        EXPECT_TRUE(view->isEmpty());
        // Added in the same frame as the disposal, while the old items may still await
        // destruction. The index starts from 0 again because it follows the list's count.
        auto* again = view->addItem<RowItem>(data());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->itemIndex(), 0) << "round " << round;
        view->Dispose();
    }
}

TEST_F(ScrollViewTest, ResetListsTheSceneItemsButNotTheOnesItJustDisposed) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(view, 2);
    // Two items the scene put under the content, one of them inactive.
    auto* placed = engine::instantiate<RowItem>(kRow, view->content()->transform());
    auto* hidden = engine::instantiate<RowItem>(kRow, view->content()->transform());
    // An inactive item under the content is not picked up, which is why one item and not two is
    // expected.
    hidden->gameObject()->setActive(false);
    view->reset();
    ASSERT_EQ(view->itemCount(), 1) << "the disposed items wait for the frame's end; they are not taken back";
    EXPECT_EQ(view->getItem(0), placed);
    frame(0.02f);
    EXPECT_EQ(view->getItem(0), placed);
}

TEST_F(ScrollViewTest, TheScrollExtentOfPointAndStretchedContent) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(view, 10);  // 10 rows of 30 and padding 8: 308 tall in a 150 viewport
    auto* rt = view->content()->getComponent<engine::RectTransform>();
    // Content of 308 in a viewport of 150 leaves 158 to scroll.
    const engine::Vector2 e = view->getScrolledContentSizeDelta();
    EXPECT_FLOAT_EQ(e.y, 308.0f - 150.0f);
    EXPECT_FLOAT_EQ(e.x, 0.0f) << "stretched across: its size value is its excess, 0";
    // Point-anchored content: size minus viewport, per axis.
    view->content()->getComponent<engine::ContentSizeFitter>()->setEnabled(false);
    // The fitter is off by now, otherwise it would overwrite the size set here. 260 - 200 gives 60
    // and 400 - 150 gives 250.
    rt->setShape({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {260.0f, 400.0f});
    EXPECT_EQ(view->getScrolledContentSizeDelta(), engine::Vector2(60.0f, 250.0f));
    // Stretched over the viewport: the size value is already the excess.
    rt->setShape({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {30.0f, 70.0f});
    EXPECT_EQ(view->getScrolledContentSizeDelta(), engine::Vector2(30.0f, 70.0f));
}

TEST_F(ScrollViewTest, TemplateSizesByIndex) {
    UIScrollView* view = makeView(UIScrollViewShape::eLayout::Vertical, {64.0f, 24.0f});
    EXPECT_EQ(view->getItemSizeDelta(1), engine::Vector2(64.0f, 24.0f));
    EXPECT_EQ(view->getItemSizeDelta(2), engine::Vector2(0.0f)) << "past the list";
    // Past the end the answer is zero; a negative index gives zero and an error too, so the log is
    // emptied to look for that one.
    clearLogs();
    EXPECT_EQ(view->getItemSizeDelta(-1), engine::Vector2(0.0f));
    EXPECT_TRUE(logged(engine::LogType::Error, "Invalid item prefab index -1"));
    // Measuring makes a copy of the template, which is destroyed by the end of the frame and must
    // not stay in the scene.
    frame(0.02f);
    EXPECT_EQ(engine::GameObject::findObjectsOfType<OtherItem>(true).size(), 0u) << "the measured copy is gone";
}

TEST_F(ScrollViewTest, GridColumnsFromTheContentWidth) {
    UIScrollView* grid = makeView(UIScrollViewShape::eLayout::Grid);
    auto* layout = grid->content()->getComponent<engine::GridLayoutGroup>();
    layout->cellSize = {48.0f, 48.0f};
    layout->gridSpacing = {4.0f, 4.0f};
    // A column takes its cell and one gap, and the result is rounded down: four columns of 52
    // would need 208 of the 200.
    EXPECT_EQ(grid->getGridLayoutItemWidthCount(), 3) << "200 / 52 = 3.8";
    layout->gridSpacing = {2.0f, 2.0f};
    EXPECT_EQ(grid->getGridLayoutItemWidthCount(), 4) << "200 / 50";
    EXPECT_EQ(makeView(UIScrollViewShape::eLayout::Vertical)->getGridLayoutItemWidthCount(), 0);
}

TEST_F(ScrollViewTest, NormalisedPositionsOfItemsOnBothAxes) {
    UIScrollView* row = makeView(UIScrollViewShape::eLayout::Horizontal);
    fill(row, 10);  // 10 × 50 + 8 = 508 wide, 308 to scroll
    EXPECT_FLOAT_EQ(row->getScrolledContentSizeDelta().x, 308.0f);
    EXPECT_FLOAT_EQ(row->calcItemHorizontalNormalize(0), 0.0f);
    // The distance is taken from the first item, so the padding does not enter: item 3 is 3 × 50 =
    // 150 along.
    EXPECT_NEAR(row->calcItemHorizontalNormalize(3), 150.0f / 308.0f, 1e-5f);
    EXPECT_FLOAT_EQ(row->calcItemHorizontalNormalize(9), 1.0f) << "450 / 308, held at 1";
    // This overload takes a coordinate instead of an index: 154 past the first item is half of the
    // 308.
    EXPECT_NEAR(row->calcItemHorizontalNormalize(row->getItem(0)->transform()->localPosition().x + 154.0f), 0.5f, 1e-5f);

    UIScrollView* column = makeView(UIScrollViewShape::eLayout::Vertical);
    fill(column, 10);  // 158 to scroll
    EXPECT_FLOAT_EQ(column->calcItemVerticalNormalize(0), 1.0f) << "the first item is the top";
    EXPECT_NEAR(column->calcItemVerticalNormalize(2), 1.0f - 60.0f / 158.0f, 1e-5f);
    // The last row is 270 down, more than the 158 there are to scroll, so the value is held at 0,
    // the bottom.
    EXPECT_FLOAT_EQ(column->calcItemVerticalNormalize(9), 0.0f);
}

TEST_F(ScrollViewTest, NothingToScrollOrNoItemsGivesZeroAndDoesNotMove) {
    UIScrollView* empty = makeView(UIScrollViewShape::eLayout::Horizontal);
    clearLogs();
    EXPECT_EQ(empty->calcItemHorizontalNormalize(12.0f), 0.0f);
    EXPECT_EQ(empty->calcItemVerticalNormalize(12.0f), 0.0f);
    EXPECT_EQ(errorsWith("no item"), 2);
    // Content that could scroll, but no item to measure from: a snap keeps the view still.
    empty->content()->getComponent<engine::ContentSizeFitter>()->setEnabled(false);
    empty->content()->getComponent<engine::RectTransform>()->setSizeDelta({600.0f, 0.0f});
    // Moves away from 0 first, so that a snap wrongly going to the start would change the position
    // compared below.
    empty->setHorizontalNomalize_n(0.5f, true, nullptr);
    const engine::Vector3 held = empty->contentLocalPosition();
    int emptyDone = 0;
    empty->snapToHorizontal(0.0f, false, [&] { ++emptyDone; });
    frames(3, 0.02f);
    // The callback still comes, so a caller waiting for the end of the scroll is not left hanging.
    EXPECT_EQ(emptyDone, 1);
    EXPECT_EQ(empty->contentLocalPosition(), held);

    UIScrollView* small = makeView(UIScrollViewShape::eLayout::Horizontal);
    fill(small, 2);  // 108 wide in 200: the extent is negative, and exactly 0 is made below
    auto* rt = small->content()->getComponent<engine::RectTransform>();
    small->content()->getComponent<engine::ContentSizeFitter>()->setEnabled(false);
    // Makes the content exactly as wide as the viewport, so the extent is 0 and a plain division
    // by it would give NaN or infinity.
    rt->setSizeDelta({200.0f, 0.0f});
    ASSERT_EQ(small->getScrolledContentSizeDelta().x, 0.0f);
    clearLogs();
    const float n = small->calcItemHorizontalNormalize(1);
    EXPECT_EQ(n, 0.0f);
    EXPECT_FALSE(std::isnan(n));
    EXPECT_EQ(errorsWith("nothing to scroll"), 1);
    int done = 0;
    const engine::Vector3 before = small->contentLocalPosition();
    small->snapToHorizontal(1, false, [&] { ++done; });
    frames(3, 0.02f);
    EXPECT_EQ(done, 1) << "a snap with nothing to scroll is over at once";
    EXPECT_EQ(small->contentLocalPosition(), before);
    small->setHorizontalNomalize_n(0.7f, false, [&] { ++done; });
    frame(0.02f);
    EXPECT_EQ(done, 2) << "also toward a position it cannot reach";
    EXPECT_FALSE(small->isSnapping());
}

// Starts each test from ten laid-out items with 308 to scroll, standing at the beginning.
class SmoothScrollTest : public ScrollViewTest {
protected:
    void SetUp() override {
        ScrollViewTest::SetUp();
        view = makeView(UIScrollViewShape::eLayout::Horizontal);
        fill(view, 10);
    }
    float position() const { return view->scrollRect()->horizontalNormalizedPosition(); }
    UIScrollView* view = nullptr;
};

TEST_F(SmoothScrollTest, EndsOnceWithinAThousandth) {
    int done = 0;
    float atDone = -1.0f;
    view->setHorizontalNomalize_n(0.8f, false, [&] {
        ++done;
        atDone = position();
    });
    EXPECT_TRUE(view->isSnapping());
    float last = position();
    int moved = 0;
    // Stops with the callback, and 200 frames bound the loop in case it does not come.
    for (int i = 0; i < 200 && done == 0; ++i) {
        frame(1.0f / 60.0f);
        // The scroll may pause but not run backwards; 1e-6 allows for rounding.
        EXPECT_GE(position(), last - 1e-6f) << "frame " << i;
        moved += position() > last ? 1 : 0;
        last = position();
    }
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(atDone, 0.8f, 0.001f);
    EXPECT_GT(moved, 20) << "smooth: many frames of movement";
    // Half a second more would show a callback that repeats or a scroll that starts again.
    frames(30, 1.0f / 60.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(view->isSnapping());
}

TEST_F(SmoothScrollTest, ASecondScrollReplacesTheFirst) {
    int first = 0, second = 0;
    view->setHorizontalNomalize_n(0.9f, false, [&] { ++first; });
    frames(5, 1.0f / 60.0f);
    // Starts while the first scroll is under way and aims lower, so the view may have to turn
    // back.
    view->setHorizontalNomalize_n(0.2f, false, [&] { ++second; });
    frames(200, 1.0f / 60.0f);
    // The replaced scroll is dropped without its callback, since it did not reach its target.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(position(), 0.2f, 0.001f);
}

TEST_F(SmoothScrollTest, APressStopsItWithoutTheCallback) {
    int done = 0;
    view->snapToVertical(0.0f, false, nullptr);  // nothing vertical to scroll: ends on its own
    view->setHorizontalNomalize_n(0.9f, false, [&] { ++done; });
    frames(5, 1.0f / 60.0f);
    const float stoppedAt = position();
    // The finger goes down in one frame and up in the next. The scroll must not resume after the
    // release, which the 100 frames below check.
    engine::ScriptedInput::instance().touchDown(0, {400.0f, 10.0f}).nextFrame().touchUp(0, {400.0f, 10.0f});
    frames(3, 1.0f / 60.0f);
    EXPECT_FALSE(view->isSnapping());
    frames(100, 1.0f / 60.0f);
    EXPECT_EQ(done, 0);
    // The tolerance of 0.05 allows for movement between reading the position and the press taking
    // effect.
    EXPECT_NEAR(position(), stoppedAt, 0.05f);
    EXPECT_LT(position(), 0.85f);
}

TEST_F(SmoothScrollTest, ImmediateScrollsLandAndCallBackAtOnce) {
    int done = 0;
    // The immediate form sets the position and calls back before it returns, so no frame is needed
    // before the checks.
    view->setHorizontalNomalize_n(0.5f, true, [&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(position(), 0.5f, 1e-5f);
    // Item 9 lies beyond the scroll extent, so the position is held at the end, 1.
    view->setHorizontalNomalize(9, true, [&] { ++done; });
    EXPECT_NEAR(position(), 1.0f, 1e-5f);
    // The snap waits for the end of the frame.
    view->snapToHorizontal(0, true, [&] { ++done; });
    EXPECT_EQ(done, 2);
    frame(0.02f);
    EXPECT_EQ(done, 3);
    EXPECT_NEAR(position(), 0.0f, 1e-5f);
    clearLogs();
    view->snapToHorizontal(10, true, [&] { ++done; });
    frame(0.02f);
    // An index past the last item logs an error, and the callback is not called because no scroll
    // took place.
    EXPECT_EQ(done, 3);
    EXPECT_EQ(errorsWith("Invalid item index 10"), 1);
}

class TabSyncTest : public ScrollViewTest {
protected:
    void SetUp() override {
        ScrollViewTest::SetUp();
        view = makeView(UIScrollViewShape::eLayout::Horizontal);
        fill(view, 1);
        // 200 of viewport over 1000/3 × 2 of extent: a visible window of 0.3.
        view->content()->getComponent<engine::ContentSizeFitter>()->setEnabled(false);
        view->content()->getComponent<engine::RectTransform>()->setSizeDelta({200.0f + 2000.0f / 3.0f, 0.0f});
        frame(0.02f);
        // The tabs have ids 1 to 3 and match, in order, the three section starts added below.
        tab = buildTabBar(parent(), {1, 2, 3}, {150.0f, 20.0f})->getComponent<UITab>();
        tab->initialize(nullptr);
        tab->m_clickEvent.addListener([this](int32_t, bool) { ++announced; });
        tab->setTab(1);
        // Setting the first tab may announce itself, so the count is cleared before the view takes
        // over.
        announced = 0;
        view->m_tab = tab;
        // Sections begin at 0, 0.4 and 0.7 of the scroll range, and each runs up to the start of
        // the next.
        for (float s : {0.0f, 0.4f, 0.7f}) view->addTabScrollNormalized(s);
    }
    UIScrollView* view = nullptr;
    UITab* tab = nullptr;
    int announced = 0;
};

TEST_F(TabSyncTest, TheSectionInViewLightsItsTab) {
    // At 0.05 the window 0.05 to 0.35 lies within the first section. At 0.38 it reaches 0.68 and
    // the second begins in it at 0.4. At 0.45 it reaches 0.75 and the third begins in it at 0.7.
    struct Case {
        float position;
        int32_t tab;
    };
    // 0.8: no section covers the window or begins in it, so the last choice (3) stays.
    for (const Case c : {Case{0.05f, 1}, Case{0.38f, 2}, Case{0.45f, 3}, Case{0.05f, 1}, Case{0.45f, 3}, Case{0.8f, 3}}) {
        view->setHorizontalNomalize_n(c.position, true, nullptr);
        frames(2, 0.06f);
        EXPECT_EQ(tab->selectTabItemId(), c.tab) << c.position;
    }
    EXPECT_EQ(announced, 0) << "selected silently";
    view->stopSyncScrollValueAndTabItem();
    view->setHorizontalNomalize_n(0.05f, true, nullptr);
    // A repeated stop must change nothing.
    view->stopSyncScrollValueAndTabItem();
    frames(3, 0.06f);
    // At 0.05 the first tab would be lit if the view still followed the position.
    EXPECT_EQ(tab->selectTabItemId(), 3) << "stopped";
}

TEST_F(TabSyncTest, ASnapToACoordinateHoldsTheTabForASecond) {
    view->setHorizontalNomalize_n(0.0f, true, nullptr);
    frames(2, 0.05f);
    ASSERT_EQ(tab->selectTabItemId(), 1);
    // Half of the extent, measured from the first item, so the snap ends at 0.5. The window then
    // reaches 0.8 and takes in the third section's start at 0.7.
    const float x = view->getItem(0)->transform()->localPosition().x + 0.5f * (2000.0f / 3.0f);
    view->snapToHorizontal(x, false, nullptr);
    float t = 0.0f;
    // The scroll passes other sections on the way; during this time none of them may change the
    // tab.
    while (t < 0.9f) {
        frame(0.05f);
        t += 0.05f;
        ASSERT_EQ(tab->selectTabItemId(), 1) << "at " << t << " s";
    }
    // 0.6 s more bring the total to about 1.5 s, well past the hold, so the tab has caught up.
    frames(12, 0.05f);
    EXPECT_EQ(tab->selectTabItemId(), 3) << "0.5 lies in the third section's window";
    // The delay must end at exactly 0, not below it, so that no part of it is left to act on a
    // later scroll.
    EXPECT_EQ(view->m_syncScrollValueAndTabItemDelay, 0.0f);
}

}  // namespace kit_tests
