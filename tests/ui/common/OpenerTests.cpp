// The game UI facade's openers: each names its window after the resource id, builds it from the
// id's path, on its layer and inactive mode, with its record's values, and the window plays
// OpenPopup (the notice panel OpenToast). The current window is not opened again; an id without
// a template opens nothing.
#include "tests/ui/common/GameUITest.h"

#include "ui/common/UIGameToastMsg.h"
#include "ui/common/UIRaceTip.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace game_ui_tests {
namespace {

// What a window or panel was opened with.
struct Opened {
    std::string name, resPath, record;
    // No opener uses layer -1, so a record that was never filled in cannot match an expected one.
    int32_t layer = -1;
    eInactive inactive = eInactive::Immediately;
};

// Flattens the values of a record into one string, so that a table row can state them as text. The
// record's dynamic type selects the line, and a type without a line gives an empty string, as the
// mission and race windows expect. Callbacks and item lists are reduced to whether they are set:
// level 7 with a callback reads "userLevel 7 callback 1". A new record type needs its own line
// here, or its values go unchecked.
std::string describe(const KorvaneHelper::UIWidgetData& data) {
    std::ostringstream s;
    if (auto* d = dynamic_cast<const UILevelUpWindowData*>(&data)) s << "userLevel " << d->userLevel << " callback " << bool(d->destroyCallback);
    if (auto* d = dynamic_cast<const UIItemMultiNoticeWindowData*>(&data)) s << "shop " << d->shopId << " items " << bool(d->localItems);
    if (auto* d = dynamic_cast<const UIShopWindowData*>(&data)) s << "category " << static_cast<int32_t>(d->shopCategory);
    if (auto* d = dynamic_cast<const UICarAssembleLevelUpWindowOpenData*>(&data)) {
        s << "type " << static_cast<int32_t>(d->type) << " item " << d->itemId << " car " << d->carUuid << " empty " << bool(d->emptyCallback);
    }
    if (auto* d = dynamic_cast<const UIShopPackageWindowData*>(&data)) s << "shop " << d->shopId << " full " << d->setParentOption.isFullScreen;
    if (auto* d = dynamic_cast<const UIShopCardDropResultWindowData*>(&data)) s << "shop " << d->shopId << " multi " << d->isMultiShop;
    if (auto* d = dynamic_cast<const UIPortraitControllerData*>(&data)) s << "quit " << d->isQuit;
    // The stream prints a float without trailing zeros, so a show time of 2.0f reads "for 2".
    if (auto* d = dynamic_cast<const UIItemSingleNoticePanelData*>(&data)) s << "item " << d->itemId << " x" << d->itemCount << " for " << d->showTime;
    return s.str();
}

// Stands in for every window under test. The facade creates the instance through the template, so
// the values are kept in a static that the test can read afterwards; each opening overwrites it.
class RecordingWindow : public UIGameWindow {
public:
    static inline Opened s_last;
    void initialize(KorvaneHelper::UIWidgetData& data) override {
        UIGameWindow::initialize(data);
        // Unchecked cast: it holds because this class is registered only with window templates,
        // whose data is a UIWindowData.
        auto& w = static_cast<KorvaneHelper::UIWindowData&>(data);
        s_last = {w.name, w.resPath, describe(data), w.layer, w.inactiveCurrent};
    }
};

// Implements IItemSingleNotice so that a second notice can reach the open panel through
// resetItem(). `s_last` changes only when a panel is initialized, while `s_resets` collects the
// later items, which lets a test tell a reopening from a reset.
class RecordingPanel : public UIGamePanel, public IItemSingleNotice {
public:
    static inline Opened s_last;
    static inline std::vector<std::string> s_resets;
    void initialize(KorvaneHelper::UIWidgetData& data) override {
        UIGamePanel::initialize(data);
        // The inactive mode is a fixed filler here, not something read from the panel's data.
        s_last = {data.name, data.resPath, describe(data), data.layer, eInactive::None};
    }
    void resetItem(int32_t itemId, int64_t itemCount) override { s_resets.push_back(std::to_string(itemId) + " x" + std::to_string(itemCount)); }
};

class OpenerTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        // Registered before each test, so the openers build recorders in place of the real
        // windows. A test that needs a plain UIGameWindow registers its own template for the same
        // path afterwards, which then takes effect.
        for (eResource id : kWindowIds) KorvaneHelper::UIWindowTemplate(pathOf(id)).regist<RecordingWindow>();
        KorvaneHelper::UIPanelTemplate(pathOf(eResource::UIItemSingleNoticePanel)).regist<RecordingPanel>();
        // Statics outlive a test, so the values of the previous one are cleared here.
        RecordingWindow::s_last = {};
        RecordingPanel::s_last = {};
        RecordingPanel::s_resets.clear();
    }
};

// One row of the table: the call to make and what the recorder must then hold. `label` becomes
// part of the test's name, so it must be unique and consist of letters, digits or underscores.
// `record` is compared with the text from describe(), character by character.
struct OpenerCase {
    const char* label;
    std::function<UIGameWindow*(GameUIHelper&)> open;
    eResource id;
    int32_t layer;
    eInactive inactive;
    const char* record;
};

// Where an opener takes an inactive mode, the row passes one and expects it back, as Shop does
// with Lazy. Where it takes none, the column states the mode the opener sets by itself, such as
// Immediately for RaceReady. Enum values appear as numbers in the record text: category 1 is
// Package and type 2 is LevelUp. A new opener is covered by adding a row.
const OpenerCase kOpeners[] = {
    {"LevelUp", [](GameUIHelper& ui) { return ui.openLevelUpWindow(7, [] {}); }, eResource::UILevelUpWindow, 2, eInactive::None,
     "userLevel 7 callback 1"},
    {"ItemMultiNotice", [](GameUIHelper& ui) { return ui.openItemMultiNotice(30001, nullptr, std::make_shared<ItemDB::Items>()); },
     eResource::UIItemMultiNoticeWindow, 2, eInactive::None, "shop 30001 items 1"},
    {"Shop", [](GameUIHelper& ui) { return ui.openShopWindow(eShopCategory::Package, eInactive::Lazy); }, eResource::UIShopWindow, 1,
     eInactive::Lazy, "category 1"},
    {"Mission", [](GameUIHelper& ui) { return ui.openMissionWindow(eInactive::Immediately); }, eResource::UIMissionWindow, 1,
     eInactive::Immediately, ""},
    {"CarAssembleLevelUp",
     [](GameUIHelper& ui) { return ui.openCarAssembleLevelUpWindow(UICarAssembleLevelUpWindowData::eType::LevelUp, 2011, "car-1", [] {}); },
     eResource::UICarAssembleLevelUpWindow, 2, eInactive::None, "type 2 item 2011 car car-1 empty 1"},
    {"ShopPackage", [](GameUIHelper& ui) { return ui.openShopPackageWindow(10001); }, eResource::UIShopPackageWindow, 1, eInactive::None,
     "shop 10001 full 1"},
    {"RaceReady", [](GameUIHelper& ui) { return ui.openRaceReadyWindow(); }, eResource::UIRaceReadyWindow, 1, eInactive::Immediately, ""},
    {"RaceMenu", [](GameUIHelper& ui) { return ui.openRaceMenuWindow(); }, eResource::UIRaceMenuWindow, 1, eInactive::Immediately, ""},
    {"ShopCardDropResult", [](GameUIHelper& ui) { return ui.openShopCardDropResultWindow(20001, nullptr, nullptr, eInactive::Lazy, true); },
     eResource::UIShopCardDropResultWindow, 2, eInactive::Lazy, "shop 20001 multi 1"},
    {"MoreGames", [](GameUIHelper& ui) { return ui.openMoreGamesWindow(true); }, eResource::UIMoreGamesWindow, 2, eInactive::None, "quit 1"},
};

class OpenerTableTest : public OpenerTest, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(OpenerTableTest, OpensTheWindowOfItsIdWithItsRecordAndTheOpenSound) {
    const OpenerCase& c = GetParam();
    UIGameWindow* window = c.open(*ui);
    ASSERT_NE(window, nullptr);
    // A reference to the static, not a copy, so a further opening would change what it shows.
    const Opened& o = RecordingWindow::s_last;
    EXPECT_EQ(o.name, nameOf(c.id));
    EXPECT_EQ(window->gameObject()->name(), nameOf(c.id));
    EXPECT_EQ(o.resPath, pathOf(c.id));
    EXPECT_EQ(o.layer, c.layer);
    EXPECT_EQ(o.inactive, c.inactive);
    EXPECT_EQ(o.record, c.record);
    EXPECT_EQ(window->transform()->parent()->gameObject(), ui->getMainSafeArea(c.layer));
    // Comparing the whole list also catches a sound that is played twice.
    EXPECT_EQ(sound->played, std::vector<int32_t>{104});
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(c.id)));

    // Current already: nothing more opens.
    sound->played.clear();
    // The same call with the same arguments is refused while its window is current: it returns
    // null, the count stays at 1 and no sound is played.
    EXPECT_EQ(c.open(*ui), nullptr);
    EXPECT_EQ(ui->windowCount(), 1);
    EXPECT_TRUE(sound->played.empty());
}

INSTANTIATE_TEST_SUITE_P(Openers, OpenerTableTest, ::testing::ValuesIn(kOpeners), [](const auto& info) { return std::string(info.param.label); });

// The refusal looks only at the current window. With the shop opened over it, the mission window
// is still open but no longer current, so a second one is allowed.
TEST_F(OpenerTest, AWindowThatIsOpenButNotCurrentOpensAgainOnTop) {
    ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    ASSERT_NE(ui->openShopWindow(eShopCategory::Package, eInactive::None), nullptr);
    EXPECT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UIMissionWindow)));
}

TEST_F(OpenerTest, AWindowWithItsSoundAtZeroOpensSilently) {
    // The hook reads the component from the built object, so it runs once UIGameWindow is
    // attached, and its setting must be in place before the open sound is due. The new template
    // replaces the recorder for this path.
    KorvaneHelper::UIWindowTemplate(pathOf(eResource::UIMissionWindow))
        .then([](engine::GameObject& go) { go.getComponent<UIGameWindow>()->m_openSfxId = eSfx::None; })
        .regist<UIGameWindow>();
    ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    EXPECT_TRUE(sound->played.empty());
}

TEST_F(OpenerTest, GameWindowsMoveOnRealTimeUnlessTheTemplateSaysOtherwise) {
    // Paused before the window opens, so that its whole open motion falls into stopped game time.
    // The block stays up while the motion runs, which makes isBlockShown() the sign of whether it
    // has ended.
    KorvaneHelper::TimeHelper::pause();
    UIGameWindow* shown = ui->openRaceMenuWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isBlockShown()) << "opening";
    settle();
    EXPECT_FALSE(shown->isBlockShown()) << "its open motion ended at time scale 0";

    KorvaneHelper::UIWindowTemplate(pathOf(eResource::UIMissionWindow))
        .then([](engine::GameObject& go) { go.getComponent<UIGameWindow>()->m_isUnscaledMotion = false; })
        .regist<UIGameWindow>();
    UIGameWindow* scaled = ui->openMissionWindow(eInactive::None);
    ASSERT_NE(scaled, nullptr);
    settle();
    EXPECT_TRUE(scaled->isBlockShown()) << "a game-time motion waits while time stands still";
    // The pause is global, so time is set running again for the tests that follow.
    KorvaneHelper::TimeHelper::resume();
}

TEST_F(OpenerTest, TheItemNoticeOpensOnceWithToastSoundAndThenTakesTheNewItem) {
    KorvaneHelper::UIPanel* panel = ui->openItemSingleNotice(5011, 3, 2.0f);
    ASSERT_NE(panel, nullptr);
    const Opened& o = RecordingPanel::s_last;
    EXPECT_EQ(o.name, "UIItemSingleNoticePanel");
    EXPECT_EQ(o.resPath, pathOf(eResource::UIItemSingleNoticePanel));
    EXPECT_EQ(o.layer, 2);
    EXPECT_EQ(o.record, "item 5011 x3 for 2");
    EXPECT_EQ(sound->played, std::vector<int32_t>{103});

    sound->played.clear();
    // The second call returns the panel already open and passes the item on through resetItem().
    // That takes only an id and a count, so the new show time of 5 does not appear in what is
    // recorded.
    EXPECT_EQ(ui->openItemSingleNotice(5012, 9, 5.0f), panel);
    EXPECT_EQ(RecordingPanel::s_resets, std::vector<std::string>{"5012 x9"});
    EXPECT_EQ(RecordingPanel::s_last.record, "item 5011 x3 for 2") << "not opened again";
    EXPECT_TRUE(sound->played.empty());
}

// An id without a row, and ids with a row but no template: nothing opens, nothing else changes.
TEST_F(OpenerTest, AnIdWithoutRowOrTemplateOpensNothing) {
    // Something has to be open first: the navigation names and the current window are compared
    // with this state after the failed openings.
    ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    const std::vector<std::string> before = ui->windowHelper().navigation().names();
    constexpr int32_t kNoRow = 1006;  // between the window ids, without a row
    UIGameWindowData window;
    window.resourceId = kNoRow;
    EXPECT_EQ(ui->openGameWindow(window), nullptr);
    window.resourceId = static_cast<int32_t>(eResource::UIRaceSelectCarWindow);  // a row, no template
    EXPECT_EQ(ui->openGameWindow(window), nullptr);
    UIGamePanelData panel;
    panel.resourceId = kNoRow;
    EXPECT_EQ(ui->openGamePanel(panel), nullptr);
    EXPECT_EQ(ui->openCenterMsgBox("t", "b", kNoRow, nullptr), nullptr);
    EXPECT_EQ(ui->openOkCancelMsgBox("t", "b", static_cast<int32_t>(eResource::UINpcMsgBox), nullptr, nullptr), nullptr);
    EXPECT_EQ(ui->windowHelper().navigation().names(), before);
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UIMissionWindow)));

    // Takes the toast's template away, so that its id keeps its row but has nothing to build from.
    engine::Templates::remove(pathOf(eResource::UIGameToastMsg));
    // The window calls above use id 1006 too. Clearing here means that the errors searched below
    // come from the toast and race tip calls.
    clearLogs();
    EXPECT_EQ(UIGameToastMsg::create("system_pause"), nullptr);
    EXPECT_EQ(ui->loadRaceTip(ui->getMainLastSafeArea(), kNoRow), nullptr);
    EXPECT_EQ(ui->loadRaceTip(ui->getMainLastSafeArea(), static_cast<int32_t>(eResource::UIOptionWindow)), nullptr);
    const std::vector<std::string> logged = errors();
    // Only the id has to appear somewhere in an error, so the wording of the message can change
    // without breaking this.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& e) { return e.find("1050") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& e) { return e.find("1006") != std::string::npos; }));
    // Runs a frame before searching, so that the scene has been updated once since the failed
    // calls.
    frame(0.02f);
    EXPECT_EQ(engine::GameObject::findObjectOfType<UIGameToastMsg>(true), nullptr);
    EXPECT_EQ(engine::GameObject::findObjectOfType<UIRaceTip>(true), nullptr);
}

}  // namespace
}  // namespace game_ui_tests
