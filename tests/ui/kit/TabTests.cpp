// The tab bar: setTab and selectTab sequences with the listener calls and isFirst, the pages
// and looks after the first and later selections, a second initialize, inactive items, and
// absent and duplicate ids.
#include "tests/ui/kit/WidgetTest.h"

namespace kit_tests {

namespace {

// Stands in for a real page and counts the hooks that reach it. The bar as built holds none of
// these, so getContent<CountingPage>() gives null until a test puts one on an item.
class CountingPage : public UITabContent {
public:
    int selects = 0;
    int refreshes = 0;
    void select() override { ++selects; }
    void refresh(const LocalItemPtr&) override { ++refreshes; }
};

}  // namespace

class TabTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        bar = buildTabBar(parent(), {1, 2, 3}, {150.0f, 20.0f})->getComponent<UITab>();
        // Added before the tests call initialize and still heard after one or two of them, so
        // initialize leaves the listeners of m_clickEvent in place.
        bar->m_clickEvent.addListener([this](int32_t id, bool isFirst) { calls.push_back({id, isFirst}); });
    }
    // Finds items only once initialize has filled the map; before that, and for an unknown id, it
    // gives null. pageShown and look dereference the result, so they may be used only after
    // initialize and with an id the bar holds.
    UITabItem* item(int32_t id) const { return bar->getTabItem(id); }
    bool pageShown(int32_t id) const { return item(id)->m_content->gameObject()->activeSelf(); }
    std::string look(int32_t id) const { return item(id)->m_bg->sprite(); }

    struct Call {
        int32_t id;
        bool isFirst;
        // Lets a test compare the whole call record with one EXPECT_EQ.
        bool operator==(const Call&) const = default;
    };
    UITab* bar = nullptr;
    std::vector<Call> calls;
};

TEST_F(TabTest, SetTabAnnouncesRealChangesAndTheFirstOnce) {
    bar->initialize(nullptr);
    // callsAfter is the full record since the start, not what this step adds, so a stray call in a
    // silent step fails there and in each later one.
    struct Step {
        bool viaSet;  // setTab, else selectTab
        int32_t id;
        bool changed;
        std::vector<Call> callsAfter;
    };
    // The first row moves from no selection to 1 and announces it as first. The fourth moves to 3
    // through selectTab with no call, so setTab(3) in the fifth finds nothing to change. The last
    // announces 1 with false, as the first mark was spent in the first row.
    const std::vector<Step> steps = {
        {true, 1, true, {{1, true}}},
        {true, 2, true, {{1, true}, {2, false}}},
        {true, 2, false, {{1, true}, {2, false}}},
        {false, 3, true, {{1, true}, {2, false}}},   // silent
        {true, 3, false, {{1, true}, {2, false}}},   // already selected
        {true, 1, true, {{1, true}, {2, false}, {1, false}}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // With nothing chosen yet the id is -1, so the first step counts as a change too.
        const int32_t before = bar->selectTabItemId();
        if (s.viaSet) bar->setTab(s.id);
        else EXPECT_TRUE(bar->selectTab(s.id));
        EXPECT_EQ(bar->selectTabItemId() != before, s.changed) << "step " << i;
        EXPECT_EQ(calls, s.callsAfter) << "step " << i;
        EXPECT_EQ(bar->selectTabItemId(), s.id);
    }
}

TEST_F(TabTest, TheFirstSelectionHidesEveryPageLaterOnesTouchTwo) {
    bar->initialize(nullptr);
    for (int32_t id : {1, 2, 3}) EXPECT_TRUE(pageShown(id)) << "before any choice the pages are as built";
    // With no earlier item to unselect, the first selection goes through all the items: pages 1
    // and 3 are hidden and 2 stays shown. From then on only the old and the new item are touched.
    bar->setTab(2);
    EXPECT_FALSE(pageShown(1));
    EXPECT_TRUE(pageShown(2));
    EXPECT_FALSE(pageShown(3));
    EXPECT_EQ(look(1), UIArt::Tab);
    EXPECT_EQ(look(2), UIArt::TabOn);
    EXPECT_EQ(look(3), UIArt::Tab);
    EXPECT_EQ(item(2)->m_text->color(), bar->selectInfo().textColor);
    EXPECT_EQ(item(1)->m_text->color(), bar->unselectInfo().textColor);
    // A later selection leaves the third item alone: shown again by hand, it stays so.
    item(3)->m_content->gameObject()->setActive(true);
    bar->setTab(1);
    EXPECT_TRUE(pageShown(1));
    EXPECT_FALSE(pageShown(2));
    EXPECT_TRUE(pageShown(3));
    EXPECT_EQ(look(2), UIArt::Tab);
}

TEST_F(TabTest, InitializeAgainKeepsTheSelectionAndAnnouncesFirstAnew) {
    bar->initialize(nullptr);
    bar->setTab(2);
    bar->initialize(nullptr);
    EXPECT_EQ(bar->selectTabItemId(), 2);
    // The second initialize kept 2 selected but renewed the first mark. Setting 2 again makes no
    // call and must not use that mark up, so the next real change, to 1, is the one announced as
    // first.
    bar->setTab(2);
    EXPECT_EQ(calls.size(), 1u) << "still selected: silent";
    bar->setTab(1);
    EXPECT_EQ(calls.back(), (Call{1, true}));
    EXPECT_FALSE(pageShown(2)) << "the old item was unselected";
}

TEST_F(TabTest, AnItemWithoutPageOrBackgroundStillTakesTheTextColour) {
    item(2);
    bar->initialize(nullptr);
    // Cleared after initialize, so it is the selecting and unselecting themselves that must cope
    // with a null page and a null background and still reach the text.
    item(2)->m_content = nullptr;
    item(2)->m_bg = nullptr;
    bar->setTab(2);
    EXPECT_EQ(item(2)->m_text->color(), bar->selectInfo().textColor);
    bar->setTab(1);
    EXPECT_EQ(item(2)->m_text->color(), bar->unselectInfo().textColor);
    EXPECT_EQ(bar->getTabItem<UITabItem>(3), item(3));
    EXPECT_EQ(item(1)->getContent<CountingPage>(), nullptr) << "a page of another type";
}

TEST_F(TabTest, InactiveItemsAreNotPartOfTheBar) {
    item(3);  // not built yet: the map is empty before initialize
    EXPECT_EQ(bar->itemCount(), 0);
    // Reached through the transform because the bar knows no items yet. It has to be inactive
    // before initialize, which gathers the active items only.
    bar->transform()->find("Tabs")->find("Tab2")->gameObject()->setActive(false);
    bar->initialize(nullptr);
    EXPECT_EQ(bar->itemCount(), 2);
    EXPECT_FALSE(bar->existTabItem(2));
    EXPECT_EQ(bar->getTabItem(2), nullptr);
    // Clears what was logged so far, so the error found below must come from setTab.
    clearLogs();
    bar->setTab(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bar->selectTabItemId(), -1);
    EXPECT_TRUE(logged(engine::LogType::Error, "2 is not found"));
}

TEST_F(TabTest, AnEmptyBarIsReported) {
    for (int32_t id : {1, 2, 3}) bar->transform()->find("Tabs")->find("Tab" + std::to_string(id))->gameObject()->setActive(false);
    bar->initialize(nullptr);
    EXPECT_TRUE(logged(engine::LogType::Error, "tab item count is zero"));
}

TEST_F(TabTest, ADuplicateIdIsRefusedAndTheBarBuiltFromTheRest) {
    item(1);
    // The id is changed before initialize reads it. Tab1 and Tab3 now both carry 1; Tab1 is
    // entered first and Tab3 is refused, which leaves ids 1 and 2 and a count of 2.
    bar->transform()->find("Tabs")->find("Tab3")->gameObject()->getComponent<UITabItem>()->m_id = 1;
    bar->initialize(nullptr);
    EXPECT_EQ(bar->itemCount(), 2);
    EXPECT_TRUE(logged(engine::LogType::Error, "Duplicated tab item id 1 (Tab3)"));
    EXPECT_EQ(bar->getTabItem(1)->gameObject()->name(), "Tab1") << "the first one stays";
    bar->setTab(2);
    bar->setTab(1);
    EXPECT_EQ(calls, (std::vector<Call>{{2, true}, {1, false}}));
}

TEST_F(TabTest, ClickingAnItemGoesThroughSetTabAndPagesHearTheirHooks) {
    bar->initialize(nullptr);
    // A page of our own on item 3.
    engine::GameObject* pageGo = engine::GameObject::create("Own", parent());
    pageGo->addComponent<engine::RectTransform>();
    auto* page = pageGo->addComponent<CountingPage>();
    item(3)->m_content = page;
    // Runs again with the new page in place; after it the page knows the id of its item.
    bar->initialize(nullptr);
    EXPECT_EQ(page->tabId(), 3);
    frame(0.02f);
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/Stage/TabBar/Tabs/Tab3"));
    frames(3, 0.02f);
    EXPECT_EQ(calls, (std::vector<Call>{{3, true}}));
    EXPECT_EQ(page->selects, 1);
    // Goes to the page of the selected item, here item 3, and an empty item pointer is passed on
    // as well.
    bar->refresh(LocalItemPtr());
    EXPECT_EQ(page->refreshes, 1);
    // Greyed: a tap does nothing.
    item(1)->setInteractable(false);
    // The tap is still delivered to the greyed item and returns true, so the unchanged call count
    // shows that the item ignored it.
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/Stage/TabBar/Tabs/Tab1"));
    frames(3, 0.02f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TabTest, ListenersMayLeaveDuringTheCall) {
    bar->initialize(nullptr);
    int later = 0;
    int32_t selfId = 0;
    // The id is known only after addListener returns, so the lambda takes selfId by reference and
    // reads it when called.
    selfId = bar->m_clickEvent.addListener([&](int32_t, bool) { bar->m_clickEvent.removeListener(selfId); });
    bar->m_clickEvent.addListener([&](int32_t, bool) { ++later; });
    bar->setTab(1);
    bar->setTab(2);
    // Had the removal made the walk skip the next listener, the first setTab would have missed
    // this one and the count would be 1.
    EXPECT_EQ(later, 2);
    // Three were added, counting the one from SetUp, and one removed itself.
    EXPECT_EQ(bar->m_clickEvent.listenerCount(), 2);
}

}  // namespace kit_tests
