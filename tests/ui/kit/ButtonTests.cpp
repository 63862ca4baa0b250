// The button widgets by tap: a greyed button that ignores taps and gets its wake colours back
// after a recolour, a double disable, an entry listed after wake, a toggle's graphics and its
// listeners on primary and secondary buttons, and a toggle group's index.
#include "tests/ui/kit/WidgetTest.h"

#include "engine/input/ScriptedInput.h"

namespace kit_tests {

// Both helpers read the first listed graphic, so they need a button that has at least one image
// and one text.
class ButtonTest : public WidgetTest {
protected:
    engine::Color imageColour(UIInteractableButton* b) const { return b->m_images[0]->color(); }
    engine::Color textColour(UIInteractableButton* b) const { return b->m_texts[0]->color(); }
};

TEST_F(ButtonTest, AGreyButtonIgnoresTapsAndGetsItsWakeColoursBack) {
    auto* b = buildButton(parent(), {120.0f, 28.0f}, "Go")->getComponent<UIInteractableButton>();
    int clicks = 0;
    b->button()->addOnClick([&] { ++clicks; });
    // The colours are copied before anything greys or recolours the button, so they are the ones
    // it woke with.
    const engine::Color wakeImage = imageColour(b), wakeText = textColour(b);
    frame(0.02f);
    const char* path = "MainCanvas/SafeArea0/Stage/Button";
    // The tap goes through the input system to the object at this path. It is an ASSERT because a
    // tap that found no target would make the click counts below meaningless.
    ASSERT_TRUE(engine::ui_gestures::tap(path));
    frames(3, 0.02f);
    EXPECT_EQ(clicks, 1);

    b->setInteractable(false);
    EXPECT_FALSE(b->isInteractable());
    EXPECT_EQ(imageColour(b), b->m_notInteractableColor);
    EXPECT_EQ(textColour(b), b->m_notInteractableColor);
    ASSERT_TRUE(engine::ui_gestures::tap(path));
    frames(3, 0.02f);
    EXPECT_EQ(clicks, 1) << "greyed";

    // A screen recolours while greyed, and disables twice: enabling restores the wake colours.
    b->m_images[0]->setColor(engine::Color::red());
    // The button is already greyed and its image is now red. If disabling stored the current
    // colours, these calls would keep the red or the grey, and the enable below would bring that
    // back instead of the wake colour.
    b->setInteractable(false);
    b->setInteractable(false);
    EXPECT_EQ(imageColour(b), b->m_notInteractableColor);
    b->setInteractable(true);
    EXPECT_EQ(imageColour(b), wakeImage);
    EXPECT_EQ(textColour(b), wakeText);
    ASSERT_TRUE(engine::ui_gestures::tap(path));
    frames(3, 0.02f);
    EXPECT_EQ(clicks, 2);
    // Enabling needs no disable before it.
    b->m_images[0]->setColor(engine::Color::red());
    // The button is already enabled here, and the call still writes the wake colours over the red.
    b->setInteractable(true);
    EXPECT_EQ(imageColour(b), wakeImage);
}

// Wake colours are stored by position in the list. The extra image is added at index 1 after the
// wake, when one colour is stored, so enabling has nothing to restore for it and must leave it
// alone.
TEST_F(ButtonTest, EntriesListedAfterWakeKeepTheirOwnColourWhenEnabled) {
    auto* b = buildButton(parent(), {120.0f, 28.0f}, "Go")->getComponent<UIInteractableButton>();
    engine::GameObject* extra = engine::GameObject::create("Extra", b->transform());
    extra->addComponent<engine::RectTransform>();
    auto* img = extra->addComponent<engine::Image>();
    img->setColor(engine::Color::blue());
    b->m_images.emplace_back(img);
    b->setInteractable(false);
    EXPECT_EQ(img->color(), b->m_notInteractableColor);
    // Green differs from both the original blue and the greyed colour, so finding it after the
    // enable proves that the entry was not written at all.
    img->setColor(engine::Color::green());
    b->setInteractable(true);
    EXPECT_EQ(img->color(), engine::Color::green());
    EXPECT_EQ(b->oriImageColors().size(), 1u);
}

// Without a Button beside it, the widget logs an error that names its object, and setInteractable
// must still return normally.
TEST_F(ButtonTest, AButtonlessObjectIsReported) {
    engine::GameObject* go = engine::GameObject::create("Bare", parent());
    go->addComponent<UIInteractableButton>()->setInteractable(false);
    EXPECT_TRUE(logged(engine::LogType::Error, "Failed UIInteractableButton, not find Bare button"));
}

// Adds a toggle and one list that both kinds of listener write to, so the tests can check the
// order of the calls as well as their number.
class ToggleTest : public ButtonTest {
protected:
    // The toggle is built after the base SetUp, which provides its parent. The listeners are added
    // before any test calls initialize, so a call made by initialize would show up in the list.
    void SetUp() override {
        ButtonTest::SetUp();
        toggle = buildToggle(parent(), {80.0f, 26.0f})->getComponent<UIToggleButton>();
        toggle->m_onClick1.addListener([this](bool on) { heard.push_back(on ? "on" : "off"); });
        toggle->m_onClick2.addListener([this] { heard.push_back("plain"); });
        frame(0.02f);
    }
    // Reads the child's own active flag. The name must be that of an existing child, as the result
    // of find is used unchecked.
    bool shown(const char* name) const { return toggle->transform()->find(name)->gameObject()->activeSelf(); }
    // Hands the event straight to the widget, past the input system and hit testing, so that the
    // button number alone decides the outcome. 0 is the primary button.
    void click(int button) {
        engine::PointerEventData e;
        e.button = button;
        toggle->onPointerClick(e);
    }
    UIToggleButton* toggle = nullptr;
    std::vector<std::string> heard;
};

TEST_F(ToggleTest, ATapShowsTheOtherStateThenTellsBothLists) {
    // Sets the state silently: the list checked at the end holds the entries of the tap and none
    // from this call.
    toggle->initialize(false);
    EXPECT_FALSE(shown("On"));
    EXPECT_TRUE(shown("Off"));
    ASSERT_TRUE(engine::ui_gestures::tap("MainCanvas/SafeArea0/Stage/Toggle"));
    frames(3, 0.02f);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(shown("On"));
    EXPECT_FALSE(shown("Off"));
    EXPECT_EQ(toggle->m_on.graphics[0].graphic->color(), toggle->m_on.graphics[0].color);
    EXPECT_EQ(heard, (std::vector<std::string>{"on", "plain"}));
}

// Buttons 1 and 2 change nothing and tell no listener. Button 0 then flips the toggle from on to
// off, so the list reads "off", "plain".
TEST_F(ToggleTest, OnlyThePrimaryButtonToggles) {
    toggle->initialize(true);
    click(1);
    click(2);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(heard.empty());
    click(0);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(heard, (std::vector<std::string>{"off", "plain"}));
    // The right mouse button on screen does nothing either.
    engine::Vector2 centre;
    ASSERT_TRUE(engine::ui_gestures::screenCentre("MainCanvas/SafeArea0/Stage/Toggle", centre));
    engine::ScriptedInput::instance().mouseDown(1, centre).nextFrame().mouseUp(1, centre);
    frames(3, 0.02f);
    EXPECT_FALSE(toggle->isOn());
}

// The graphic belongs to both lists, so one state's hiding and the other's showing both touch it.
// It stays visible only if the hiding is done first.
TEST_F(ToggleTest, AGraphicInBothStatesEndsVisible) {
    engine::Graphic* shared = toggle->m_on.graphics[0].graphic.get();
    toggle->m_off.graphics.push_back({shared, engine::Color::blue()});
    // The sequence takes the toggle both ways twice and ends on off, which is why the last colour
    // expected is the blue of the off list.
    for (bool on : {true, false, true, false}) {
        toggle->setToggle(on);
        EXPECT_TRUE(shared->gameObject()->activeSelf()) << on;
    }
    EXPECT_EQ(shared->color(), engine::Color::blue()) << "off shown last";
}

TEST_F(ButtonTest, AGroupWearsTheOnColoursAtOneIndex) {
    engine::GameObject* go = engine::GameObject::create("Group", parent());
    auto* group = go->addComponent<UIToggleButtonGroup>();
    group->m_onColor = {engine::Color::green(), engine::Color::white()};
    group->m_offColor = {engine::Color::black(), engine::Color(0.5f, 0.5f, 0.5f, 1.0f)};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* b = engine::GameObject::create("B" + std::to_string(i), go->transform());
        b->addComponent<engine::RectTransform>();
        UIToggleButtonGroup::ToggleButton tb;
        tb.bg = b->addComponent<engine::Image>();
        // The middle button gets no text, so the group must cope with an entry whose text is null
        // while its background still changes.
        if (i != 1) {
            engine::GameObject* t = engine::GameObject::create("T", b->transform());
            t->addComponent<engine::RectTransform>();
            tb.text = t->addComponent<engine::Text>();
        }
        group->m_toggleButtons.push_back(tb);
    }
    std::vector<int32_t> heard;
    int plain = 0;
    group->m_onClick1.addListener([&](int32_t i) { heard.push_back(i); });
    group->m_onClick2.addListener([&] { ++plain; });
    struct Case {
        int32_t index;
        // The position expected to wear the on colours, which differs from index when the index
        // lies outside the group.
        int32_t onAt;  // -1 none
    };
    // The order matters: 3 and -1 follow a lit button 2, so an index out of range must also switch
    // the old one off. The final 0 shows that the group still works afterwards.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{-1, -1}, Case{0, 0}}) {
        group->initialize(c.index);
        for (int i = 0; i < 3; ++i) {
            const auto& b = group->m_toggleButtons[size_t(i)];
            EXPECT_EQ(b.bg->color(), i == c.onAt ? engine::Color::green() : engine::Color::black()) << c.index << " " << i;
            if (b.text) {
                EXPECT_EQ(b.text->color(), i == c.onAt ? engine::Color::white() : group->m_offColor.text);
            }
        }
    }
    // Choosing the same index twice is reported twice. The exact list {2, 2} also shows that the
    // initialize calls above told no listener.
    group->onClick(2);
    group->onClick(2);
    EXPECT_EQ(heard, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(plain, 2);
}

}  // namespace kit_tests
