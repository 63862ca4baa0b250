// The kit's sample window headless: what it shows once opened, a tap on a row of its masked
// list, a tap on its greyed button and on a tab, the list scrolled to its last row, and
// closing it without leaving objects behind.
#include "tests/ui/kit/WidgetTest.h"

namespace kit_tests {

class SampleWindowTest : public WidgetTest {
protected:
    UIKitSampleWindow* openSample() {
        UIKitSampleWindowData data;
        data.name = "Sample";
        data.resPath = UIKitPaths::SampleWindow;
        // 90061 s are one day, one hour, one minute and one second. The label is expected to show
        // 01:01:01, so the day is left out.
        data.coolTime = clock->localNowTicks() + 90061 * engine::kTicksPerSecond;
        return ui->openWindow<UIKitSampleWindow, UIKitSampleWindowData>(data);
    }
    // Counts Transforms as a stand for objects; taken before and after, it shows whether the
    // window left any behind.
    static size_t objects() { return engine::GameObject::findObjectsOfType<engine::Transform>(true).size(); }
    void SetUp() override {
        WidgetTest::SetUp();
        clock = fakeClock();
    }
    std::shared_ptr<engine::FakeClock> clock;
};

TEST_F(SampleWindowTest, OpensWithEveryWidgetSetAndAnswersTaps) {
    // Must be taken before the window opens, as the last check compares against it.
    const size_t before = objects();
    UIKitSampleWindow* w = openSample();
    ASSERT_NE(w, nullptr);
    frame(0.02f);
    EXPECT_EQ(w->m_list->itemCount(), 150);
    EXPECT_EQ(w->m_tab->selectTabItemId(), 1);
    EXPECT_EQ(w->m_gauge->m_value->text(), "66%");
    EXPECT_EQ(w->m_levelBar->m_levelText->text(), "Lv 3");
    EXPECT_EQ(w->m_counter->m_valueText->text(), "1,234,567");
    EXPECT_EQ(w->m_coolTime->m_coolTimeText->text(), "01:01:01");
    EXPECT_TRUE(w->m_toggle->isOn());
    EXPECT_FALSE(w->m_greyButton->isInteractable());
    EXPECT_GT(objects() - before, 150u * 10u) << "about a dozen nodes a row";

    // The rows share the name Item, and the path finds the first of them, which is why row 0 is
    // asked for its clicks.
    const std::string list = "MainCanvas/SafeArea0/Sample/Content/ScrollView/Viewport/Content/Item";
    ASSERT_TRUE(engine::ui_gestures::tap(list));
    frames(3, 0.02f);
    EXPECT_EQ(w->m_list->getItem<UIKitSampleItem>(0)->clicks, 1);
    int pressed = 0;
    // Listens on the button inside the greyed widget, where a tap that got through would be
    // noticed.
    w->m_greyButton->button()->addOnClick([&] { ++pressed; });
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/Sample/Content/Button"));
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/Sample/Content/TabBar/Tabs/Tab3"));
    frames(4, 0.02f);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(w->m_tab->selectTabItemId(), 3);

    int done = 0;
    // Rows count from 0, so 149 is the last of the 150.
    w->m_list->snapToVertical(149, false, [&] { ++done; });
    // 150 frames at 60 a second give the smooth scroll 2.5 s to end.
    frames(150, 1.0f / 60.0f);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(w->m_list->scrollRect()->verticalNormalizedPosition(), 0.0f, 0.001f) << "the last row is the bottom";

    ui->closeWindow("Sample");
    // Destroyed objects leave at the end of a frame, so the count is taken after two.
    frames(2, 0.02f);
    EXPECT_EQ(objects(), before);
}

}  // namespace kit_tests
