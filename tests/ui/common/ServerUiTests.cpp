// The server's UI calls over the game UI facade, with the real server's answers: the game box
// for a shortfall or an error (above any window, with or without the box canvas), the
// currency-shop walk behind OK, the assembly check opening the assemble window, the card queue
// and the UI messages.
#include "tests/ui/common/GameUITest.h"

#include "ui/common/UIGameMsgBox.h"

#include "server/databases/ShopDB.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/ShopProtocols.h"

#include "data/StringHelper.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game_ui_tests {
namespace {

// The tests give the player one less than the price: 999 gold against 1000, and 19 tokens against
// 20.
constexpr int32_t kGold = 1;
constexpr int32_t kToken = 3;
constexpr int32_t kByGold = 90005;   // 1000 gold
constexpr int32_t kByToken = 30004;  // 20 tokens
constexpr int32_t kCard = 204;          // car 104's card

// A request returns the server's answer, and the box it causes is open by then. A test can
// therefore compare the error code with what the player sees, without waiting in between.
class ServerUiTest : public GameUITest {
protected:
    void SetUp() override {
        GameUITest::SetUp();
        db<ShopDB>(eDB::Shop)->checkLogin(1);
    }
    std::shared_ptr<S2C_BuyShopItem> buy(int32_t shopId) { return send<S2C_BuyShopItem>(std::make_shared<C2S_BuyShopItem>(shopId, 1, false)); }
    // Null when anything other than the game's own box is on top, an ordinary UIMsgBox included.
    UIGameMsgBox* box() const { return ui->getCurrentWindow<UIGameMsgBox>(); }
};

TEST_F(ServerUiTest, ShortOfGoldTheGameBoxOffersTheCurrencyShop) {
    setItem(kGold, 999);
    auto answer = buy(kByGold);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_error, static_cast<int32_t>(eProtocolError::NotEnoughGold));
    UIGameMsgBox* b = box();
    ASSERT_NE(b, nullptr) << "the game box (1012)";
    // A lack of gold gives the player a choice, so the box has two buttons. The token shortfall in
    // the next test has only one.
    EXPECT_EQ(b->type(), UIMsgBox::eType::OkCancel);
    EXPECT_EQ(b->m_title->text(), StringHelper::get("common_alarm"));
    // A box takes no taps while its opening motion runs, so each one is settled before its button
    // is pressed.
    settle();
    ASSERT_TRUE(tap(b->m_cancel.get()));
    settle();
    EXPECT_EQ(ui->windowCount(), 0);
    EXPECT_TRUE(RecordingServerUi::s_calls.empty()) << "Cancel does nothing";

    // OK outside the shop: every window closes and the lobby goes to the currency shop.
    ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    buy(kByGold);
    settle();
    ASSERT_TRUE(tap(box()->m_ok.get()));
    settle();
    // The mission window was open, but no shop, so there is nothing to go back to. All windows
    // close and the lobby is told its new state.
    EXPECT_EQ(RecordingServerUi::s_calls, std::vector<std::string>{"lobbyState 5"});
    EXPECT_EQ(ui->windowCount(), 0);

    // OK with the shop under another window: back to the shop, on its currency tab.
    RecordingServerUi::s_calls.clear();
    // The shop is opened on its car category, so that a change of tab has to come from the OK
    // button.
    ASSERT_NE(ui->openShopWindow(eShopCategory::Car, eInactive::None), nullptr);
    ASSERT_NE(ui->openMissionWindow(eInactive::None), nullptr);
    settle();
    buy(kByGold);
    settle();
    ASSERT_TRUE(tap(box()->m_ok.get()));
    settle();
    EXPECT_EQ(RecordingServerUi::s_calls, std::vector<std::string>{"shopTab 3"});
    // Only the mission window above the shop is closed; the shop itself stays and becomes current.
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UIShopWindow)));

    // OK in the race: the lobby is loaded in the shop state.
    RecordingServerUi::s_calls.clear();
    changeToRace(eRaceState::Racing);
    buy(kByGold);
    settle();
    ASSERT_TRUE(tap(box()->m_ok.get()));
    // The same state number as in the lobby case, but passed along with a scene load, since the
    // race has no lobby to switch.
    EXPECT_EQ(RecordingServerUi::s_calls, std::vector<std::string>{"loadLobby 5"});
}

TEST_F(ServerUiTest, ShortOfTokensAndAnUnknownCodeGiveTheOneButtonBox) {
    setItem(kToken, 19);
    auto answer = buy(kByToken);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_error, static_cast<int32_t>(eProtocolError::NotEnoughToken));
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->type(), UIMsgBox::eType::Center);
    EXPECT_EQ(box()->m_title->text(), StringHelper::get("system_error"));
    EXPECT_EQ(box()->m_body->text(), StringHelper::get("common_not_enough_token"));
    settle();
    // The one button only closes the box. No call to the shop is recorded, as the check at the end
    // of the test confirms.
    ASSERT_TRUE(tap(box()->m_center.get()));
    settle();
    EXPECT_EQ(ui->windowCount(), 0);

    auto finish = send<S2C_FinishRace>(std::make_shared<C2S_FinishRace>());  // no race record: error 32
    ASSERT_TRUE(finish);
    // The body below is built from this code, so the test stops if the server reported no error.
    ASSERT_NE(finish->m_error, 0);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->type(), UIMsgBox::eType::Center);
    // A code without a text of its own is put into a general message, so the player still sees its
    // number.
    EXPECT_EQ(box()->m_body->text(), StringHelper::get("system_protocol_error_occur", finish->m_error));
    EXPECT_TRUE(RecordingServerUi::s_calls.empty());
}

// The sorting order an object is drawn with: its nearest canvas that sorts by itself.
int32_t sortingOrderOf(engine::GameObject* go) {
    // Starts at the closest canvas and climbs past nested ones to a root canvas. An object under
    // no canvas gives -1.
    engine::Canvas* canvas = go->getComponentInParent<engine::Canvas>();
    while (canvas && !canvas->isRootCanvas()) canvas = canvas->parentCanvas();
    return canvas ? canvas->sortingOrder() : -1;
}

// A window on layer 1 that counts the taps it takes anywhere on it.
class BoxAboveWindowTest : public ServerUiTest, public ::testing::WithParamInterface<bool> {
protected:
    // Static because the click handler captures nothing, and therefore set back to zero in SetUp.
    static inline int s_windowTaps = 0;
    void SetUp() override {
        ServerUiTest::SetUp();
        s_windowTaps = 0;
        // Registered under the shop window's path before any test opens it, so openShopWindow
        // builds this counting window in place of the usual one.
        KorvaneHelper::UIWindowTemplate(pathOf(eResource::UIShopWindow))
            .then([](engine::GameObject& go) {
                engine::GameObject* content = go.transform()->find("Content")->gameObject();
                content->addComponent<engine::Button>()->addOnClick([] { ++s_windowTaps; });
                content->getComponent<engine::Button>()->setTargetGraphic(content->getComponent<engine::Image>());
            })
            .regist<UIGameWindow>();
    }
};

TEST_P(BoxAboveWindowTest, TheServerBoxIsDrawnAndHitAboveTheWindow) {
    const bool withBoxCanvas = GetParam();
    changeScene(withBoxCanvas ? "Lobby" : "NoBoxCanvas");
    UIGameWindow* window = ui->openShopWindow(eShopCategory::Car, eInactive::None);
    ASSERT_NE(window, nullptr);
    // Makes sure the window really sits on layer 1, since a window on a lower layer would make the
    // comparison below too easy.
    EXPECT_EQ(window->transform()->parent()->gameObject(), ui->getMainSafeArea(1));
    settle();
    // Finishing a race that was never recorded is a simple way to get an error box from the
    // server.
    send<S2C_FinishRace>(std::make_shared<C2S_FinishRace>());
    UIGameMsgBox* b = box();
    ASSERT_NE(b, nullptr);
    settle();

    // Strictly greater: with equal orders it would be left open which of the two is drawn on top.
    EXPECT_GT(sortingOrderOf(b->m_center.get()), sortingOrderOf(window->gameObject())) << "drawn after the window";

    ASSERT_TRUE(tap(b->m_center.get()));
    settle();
    EXPECT_EQ(ui->windowCount(), 1) << "the box took the tap and closed";
    EXPECT_EQ(s_windowTaps, 0) << "the window under it took none";
    // The counter check: with the box gone the window does take a tap, so the zero above was not
    // due to a window that cannot be hit.
    ASSERT_TRUE(tap(window->transform()->find("Content")->gameObject()));
    EXPECT_EQ(s_windowTaps, 1);
}

INSTANTIATE_TEST_SUITE_P(BoxCanvas, BoxAboveWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("WithBoxCanvas") : std::string("WithoutBoxCanvas"); });

// The assembly check of a car card: Assemble without the car, LevelUp with it, None without
// enough cards (the empty callback then).
TEST_F(ServerUiTest, TheAssemblyCheckOpensTheAssembleWindowByItsOutcome) {
    int empties = 0;
    const auto empty = [&empties] { ++empties; };
    // The first outcome depends on the car being absent, so the test stops here if the starting
    // data already holds it.
    ASSERT_EQ(cars().cars().find([](const LocalCar& c) { return c.id() == 104; }), nullptr) << "car 104 not owned";

    setItem(kCard, 0);
    ui->checkOpenCarAssembleLevelUpWindow(kCard, empty);
    // With no cards there is nothing to open, and the callback is the only sign of that. It must
    // not run again in the steps that open a window.
    EXPECT_EQ(empties, 1);
    EXPECT_EQ(ui->windowCount(), 0);

    setItem(kCard, 1000);
    ui->checkOpenCarAssembleLevelUpWindow(kCard, empty);
    EXPECT_EQ(empties, 1);
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UICarAssembleLevelUpWindow)));
    // The data the window was opened with is looked up by the window's name. The cast gives null
    // if it is of another type, which the assertion catches.
    const auto* record = dynamic_cast<const UICarAssembleLevelUpWindowOpenData*>(ui->windowHelper().navigation().findShowData(nameOf(eResource::UICarAssembleLevelUpWindow)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, UICarAssembleLevelUpWindowData::eType::Assemble);
    EXPECT_EQ(record->itemId, kCard);
    // There is no car yet, so no id to pass on. In the level-up case below this field names the
    // owned car.
    EXPECT_EQ(record->carUuid, "");
    // Closed so that the next check has to open the window afresh with new data.
    ui->closeAllWindow();
    settle();

    // The cards stay at 1000; owning the car is the only change, and it turns Assemble into
    // LevelUp.
    std::shared_ptr<LocalCar> car = addCar(104);
    ui->checkOpenCarAssembleLevelUpWindow(kCard, empty);
    // Looked up again, because the earlier pointer belongs to the window that has been closed.
    record = dynamic_cast<const UICarAssembleLevelUpWindowOpenData*>(ui->windowHelper().navigation().findShowData(nameOf(eResource::UICarAssembleLevelUpWindow)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, UICarAssembleLevelUpWindowData::eType::LevelUp);
    EXPECT_EQ(record->carUuid, car->uuid());
    EXPECT_EQ(empties, 1);
}

TEST_F(ServerUiTest, TheCardQueueKeepsIdsOnceInAscendingOrder) {
    CanBeAssembledCarBuffers queue;
    // Four adds leave three ids: the second 12 is dropped, and 7 and 9 take their places before
    // the first.
    for (int32_t id : {12, 7, 12, 9}) queue.add(id);
    EXPECT_EQ(queue.m_itemIds, (std::vector<int32_t>{7, 9, 12}));
    EXPECT_EQ(queue.pop(), 7);
    EXPECT_EQ(queue.pop(), 9);
    EXPECT_EQ(queue.pop(), 12);
    // An empty queue answers -1 instead of failing, so callers have to check for it before they
    // use the id.
    EXPECT_EQ(queue.pop(), -1);
    EXPECT_TRUE(queue.isEmpty());
}

// Only a card that assembles or levels up is queued; the queue hands the smallest to the check
// and calls the empty callback once it is empty.
TEST_F(ServerUiTest, TheShortcutQueuesOnlyCardsThatCanBeUsed) {
    setItem(kCard, 1000);
    // Setting the count to 0 still leaves a record to find, so this is a card the player has none
    // of and not an unknown item.
    setItem(203, 0);
    auto enough = items().items().find(kCard);
    auto none = items().items().find(203);
    ASSERT_TRUE(enough && none);
    ShortcutUi& shortcut = server->shortcutUi();
    shortcut.addCanBeAssembledCarBuffer(enough, nullptr, nullptr);
    shortcut.addCanBeAssembledCarBuffer(none, nullptr, nullptr);
    shortcut.addCanBeAssembledCarBuffer(items().items().find(kGold), nullptr, nullptr);  // not a card
    // Three items were offered and one is kept: 203 has too few cards, and gold is no card.
    EXPECT_EQ(ui->m_canBeAssembledCarBuffers.m_itemIds, std::vector<int32_t>{kCard});

    int empties = 0;
    // This call takes the only card and opens its window. The second one finds the queue empty and
    // runs the callback, so the count ends at 1.
    ui->checkOpenCanBeAssembledCarBuffer([&empties] { ++empties; });
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UICarAssembleLevelUpWindow)));
    ui->checkOpenCanBeAssembledCarBuffer([&empties] { ++empties; });
    EXPECT_EQ(empties, 1);
}

TEST_F(ServerUiTest, UIMessagesGoOnTheFacadesBusWithTheirData) {
    std::vector<std::string> heard;
    for (eUIMessage id : {eUIMessage::RefreshItem, eUIMessage::RefreshEnableUpgradeCar, eUIMessage::RefreshShopPrice}) {
        // An entry is the message's number and the number of values sent with it, or "none" if the
        // listener was given no list.
        ui->registMessage(static_cast<int32_t>(id), [&heard, id](const KorvaneHelper::Args* datas) {
            heard.push_back(std::to_string(static_cast<int32_t>(id)) + ":" + (datas ? std::to_string(datas->size()) : "none"));
        });
    }
    ShortcutUi& shortcut = server->shortcutUi();
    // Two null pointers are still two values, so this arrives as "4:2".
    shortcut.sendMessage(eUIMessage::RefreshItem, std::shared_ptr<KorvaneHelper::LocalItem>(), std::shared_ptr<LocalCar>());
    // An empty list reaches the listener as a null pointer and not as a list of size 0, so
    // listeners have to test the pointer first.
    shortcut.sendMessage(eUIMessage::RefreshEnableUpgradeCar, {});
    shortcut.sendMessage(eUIMessage::RefreshShopPrice, 30001, 1, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"4:2", "22:none", "29:3"}));
}

TEST_F(ServerUiTest, TheGetItemSoundAndTheNoticePlayThroughTheShortcut) {
    ShortcutUi& shortcut = server->shortcutUi();
    shortcut.playSfx(eSfx::GetItem, false);
    // The sound is recorded by its number, and exactly one is expected.
    EXPECT_EQ(sound->played, std::vector<int32_t>{106});
    shortcut.openItemSingleNotice(5011, 2, 2.0f);
    // The single notice is a panel and is looked up by name, while the multiple notice below is a
    // window and becomes the current one.
    EXPECT_TRUE(ui->existPanel("UIItemSingleNoticePanel"));
    shortcut.openItemMultiNotice(30001, nullptr, nullptr);
    EXPECT_TRUE(ui->isCurrentWindow(nameOf(eResource::UIItemMultiNoticeWindow)));
}

}  // namespace
}  // namespace game_ui_tests
