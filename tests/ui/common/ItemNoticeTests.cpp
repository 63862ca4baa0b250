// The item notices over the real server: the single notice by kind (currency background, glow
// by grade, the material's part status, the car card's status from the all-items answer,
// None), its refresh and its close; the multi notice on a screen 1080 pixels wide (centring,
// snapping, merged copies, a package and its contents, the token toast and card, the
// currency flight, the queued car on close); and the server's real purchases end to end.
//
// The fixture store adds a few packages to the repository's tables: four and five different
// items, the same gold twice, cards of a car at its top grade (they turn into tokens).
#include "tests/ui/common/ItemUITest.h"

#include "ui/common/UIGameGetThrowItemEvent.h"

#include "server/GameProtocol.h"
#include "server/databases/ShopDB.h"
#include "server/protocols/ShopProtocols.h"

#include "game/GameHelper.h"
#include "game/eUIMessage.h"

#include "data/GameSettings.h"
#include "data/StringHelper.h"

#include "engine/core/Screen.h"
#include "engine/ui/LayoutGroup.h"

#include "tests/support/Repository.h"

#include <fstream>
#include <sstream>

namespace game_ui_tests {
namespace {

// 1/32 is exact in binary floating point, so adding up many frames brings no rounding error: 32
// frames are exactly one second.
constexpr float kDt = 1.0f / 32.0f;
// Ids of the packages that tableRows adds. They must not collide with ids already in the
// repository's tables.
constexpr int32_t kFour = 8901, kFive = 8902, kTwice = 8903, kTokens = 8904, kNested = 8905;
constexpr int32_t kFourShop = 10901;  // sells kFour as a package

// Returns a table's rows without its first line. The fixture appends its own rows directly to this
// text, so the file has to end with a line break. A file that cannot be read gives an empty
// string, because npos + 1 wraps round to 0.
std::string repositoryRows(const std::string& table) {
    std::ifstream in(testing_support::repositoryRoot() / "assets" / "tables" / (table + ".tsv"));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    return text.substr(text.find('\n') + 1);
}

// Counts the RefreshItem messages of the bus.
class RefreshItemCounter : public KorvaneHelper::UIComponent {
public:
    int32_t count = 0;

protected:
    void awake() override {
        // The arguments are ignored, so a refresh of any item counts. Registration happens when
        // the component wakes, so it must be added before the action whose messages are to be
        // counted.
        registMessage(eUIMessage::RefreshItem, [this](const KorvaneHelper::Args*) { ++count; });
    }
};

class ItemNoticeTest : public ItemUITest {
protected:
    // Returns replacement rows by table name. Each entry is the complete table, repository rows
    // included, so the tests run on the real data plus the additions.
    std::map<std::string, std::string> tableRows() const override {
        std::string items = repositoryRows("ItemTable");
        // The five packages share one row and differ only in their id. What sets them apart is
        // their contents, added below.
        for (int32_t id : {kFour, kFive, kTwice, kTokens, kNested}) items += std::to_string(id) + "\t100058\t8\t3\t0\t0\t108001\t0\t1\n";
        std::string bundles = repositoryRows("Item_BundlePackageTable");
        // Writes one line of a package's contents: row id, package, contained item, count. The row
        // ids have to be unique across the whole table.
        const auto bundle = [&](int32_t row, int32_t package, int32_t itemId, int32_t count) {
            bundles += std::to_string(row) + "\t" + std::to_string(package) + "\t" + std::to_string(itemId) + "\t" + std::to_string(count) + "\n";
        };
        bundle(901, kFour, 1, 100);
        bundle(902, kFour, 2, 10);
        bundle(903, kFour, 5011, 2);
        bundle(904, kFour, 7001, 1);
        bundle(911, kFive, 1, 100);
        bundle(912, kFive, 2, 10);
        bundle(913, kFive, 5011, 2);
        bundle(914, kFive, 7001, 1);
        bundle(915, kFive, 301, 1);
        bundle(921, kTwice, 1, 100);
        // Two separate rows for the same item, which the notice has to merge: 100 + 200 = 300
        // gold.
        bundle(922, kTwice, 1, 200);
        // Item 201 is the card of car 101. It turns into tokens only when a test has put that car
        // at its top grade before the grant.
        bundle(931, kTokens, 201, 5);
        bundle(932, kTokens, 1, 50);
        // A package inside a package. Cash comes up twice when it is unpacked, 10 from kFour and 5
        // from the next row.
        bundle(941, kNested, kFour, 1);
        bundle(942, kNested, 2, 5);
        std::string shops = repositoryRows("ShopTable");
        shops += std::to_string(kFourShop) + "\t1\t100062\t" + std::to_string(kFour) + "\t1,1\t1\t0\t50\t5\t499\t0\t1\t1\t108001\n";
        // The package of cash and car 103's cards is offered from the start.
        std::string packages = repositoryRows("Shop_PackageTable");
        // The row as it stands in the repository; the replacement changes its 6 to 0. If the row
        // is ever edited, find returns npos and replace throws, so the fixture fails loudly
        // instead of running with the package still locked.
        const std::string locked = "2\t10002\t0\t0\t0\t6\t0";
        packages.replace(packages.find(locked), locked.size(), "2\t10002\t0\t0\t0\t0\t0");
        return {{"ItemTable", items}, {"Item_BundlePackageTable", bundles}, {"ShopTable", shops}, {"Shop_PackageTable", packages}};
    }

    // The grant of an item as the server makes it (written to the player's items).
    std::shared_ptr<LocalAddItemActor> grant(int32_t itemId, int32_t count = 1) {
        // The grant needs a protocol to run in, so the one that handles shop purchases is
        // borrowed. The checks are EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        auto* protocol = dynamic_cast<GameProtocol*>(server->findProtocol(static_cast<int32_t>(eProtocol::BuyShopItem)));
        EXPECT_NE(protocol, nullptr);
        auto actor = std::make_shared<LocalAddItemActor>();
        EXPECT_EQ(actor->action(*protocol, itemId, count, false), eProtocolError::None);
        return actor;
    }

    // Null when no such panel is open; the tests use that to see that the notice has closed.
    UIItemSingleNoticePanel* single() const { return dynamic_cast<UIItemSingleNoticePanel*>(ui->getPanel(nameOf(eResource::UIItemSingleNoticePanel))); }
    UIItemMultiNoticeWindow* multi() const { return ui->getCurrentWindow<UIItemMultiNoticeWindow>(); }
    // The screen size is set before the window opens, because the number of cards that fit depends
    // on it: four at this width. The actor has to come from a finished grant, so that allItems()
    // already includes what was given. The result is null if the window did not open.
    UIItemMultiNoticeWindow* openMulti(int32_t shopId, std::shared_ptr<LocalAddItemActor> actor) {
        engine::Screen::setSize(1080, 608);
        ui->openItemMultiNotice(shopId, std::move(actor), allItems());
        return multi();
    }
    // The item ids of the list, in order.
    static std::vector<int32_t> listed(const UIItemMultiNoticeScrollView& view) {
        std::vector<int32_t> ids;
        for (const auto& ref : view.getItemEnumerator()) {
            // An entry of another type or without data becomes -1, so it shows up as a wrong id in
            // the comparison instead of ending the run.
            const auto* item = dynamic_cast<const UIItemMultiNoticeScrollItem*>(ref.get());
            ids.push_back(item && item->localAddItem() ? item->localAddItem()->itemId : -1);
        }
        return ids;
    }
    // Counts the direct children of the layer by name, so two toasts at the same time give 2,
    // which a plain find could not tell.
    int32_t toasts() const {
        int32_t n = 0;
        engine::Transform* layerT = ui->getMainLastSafeArea()->transform();
        for (int32_t i = 0; i < layerT->childCount(); ++i) n += layerT->getChild(i)->gameObject()->name() == "UIGameToastMsg" ? 1 : 0;
        return n;
    }
};

// ---------------------------------------------------------------- single notice

TEST_F(ItemNoticeTest, SingleNoticeByKind) {
    setItem(202, 25);
    addCar(102)->grade(2);
    addCar(103)->grade(1);
    setItem(5013, 3);
    eItemStatus materialStatus = eItemStatus::None;
    // Asked before any notice opens. The answer arrives within the call, so the value is ready for
    // the table below.
    server->requestGetPartsItemStatus(5013, [&](eItemStatus s) { materialStatus = s; });
    const GameSettings::Item& settings = GameSettings::instance().item();
    const engine::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    struct Kind {
        const char* name;
        int32_t itemId;
        int32_t bg;
        engine::Color tint;
        eItemStatus status;
    };
    // The two currencies have backgrounds of their own and no tint. The other kinds share sprite
    // 556 and differ by the glow colour of their grade. The car card's status is only a first
    // value and is replaced below.
    std::vector<Kind> kinds = {
        {"gold", 1, 553, white, eItemStatus::None},
        {"cash", 2, 552, white, eItemStatus::None},
        {"material grade 3", 5013, 556, settings.getGradeGlowColor(eItem::Material, 3), materialStatus},
        {"car card", 202, 556, settings.getGradeGlowColor(eItem::CarCard, 4), eItemStatus::EnableLevelUp},
        {"card pack", 7001, 556, settings.getGradeGlowColor(eItem::CardPack, 0), eItemStatus::None},
    };
    // The car card's status as the rules give it for the player's car and items.
    {
        std::shared_ptr<LocalCar> car = cars().cars().find(102);
        eParts parts = eParts::Engine;
        const ItemDB::Items& held = items().items();
        // Index 3 is the car card's row, so a kind inserted before it would shift the target. The
        // 25 and the 2 repeat the card count and the car grade set at the top of the test and have
        // to change with them.
        kinds[3].status = GameHelper::getItemStatus(25, 2, item_rows::car(102), car->isEnableUpgrade(held, false, parts),
                                                    car->isEnableEquipSpecialParts(held));
        // Guards the set-up: if the held cards were not enough for a level-up, the later
        // comparison would no longer cover that flag.
        ASSERT_TRUE(hasFlag(kinds[3].status, eItemStatus::EnableLevelUp));
    }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The show time is 2 s for each kind, and the count is the same, so only the item makes
        // the difference.
        ui->openItemSingleNotice(k.itemId, 1234, 2.0f);
        UIItemSingleNoticePanel* panel = single();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(spriteOf(panel->m_itemBg.get()), spritePath(k.bg));
        EXPECT_EQ(panel->m_itemBg->color(), k.tint);
        EXPECT_EQ(panel->shownStatus(), k.status);
        EXPECT_EQ(panel->m_itemCount->text(), StringHelper::toStr(1234, true));
        EXPECT_EQ(panel->m_itemName->text(), StringHelper::get(item_rows::item(k.itemId)->nameId()));
        EXPECT_EQ(spriteOf(panel->m_itemIcon.get()), spritePath(item_rows::item(k.itemId)->spriteId()));
        // 3 s of frames outlast the 2 s show time. The panel must be gone before the next kind, as
        // opening a notice over a live one refreshes it in place.
        frames(30, 0.1f);
        EXPECT_EQ(single(), nullptr) << "closed after its time";
    }
}

TEST_F(ItemNoticeTest, ResetItemRestartsTheTimerWithoutASecondPanel) {
    ui->openItemSingleNotice(1, 100, 2.0f);
    UIItemSingleNoticePanel* panel = single();
    ASSERT_NE(panel, nullptr);
    frames(15, 0.1f);  // 1.5 s of its 2
    // Drops the sounds of the first opening, so the list below holds only what the refresh plays.
    sound->played.clear();
    // The 9 s given here must be ignored; if they were taken over, the panel would still be open
    // at the last check.
    ui->openItemSingleNotice(2, 7, 9.0f);
    EXPECT_EQ(single(), panel) << "refreshed in place";
    EXPECT_EQ(panel->m_itemCount->text(), "7");
    EXPECT_EQ(sound->played, std::vector<int32_t>{static_cast<int32_t>(eSfx::OpenToast)});
    frames(15, 0.1f);  // 3 s after opening: the first timer would have closed it
    EXPECT_EQ(single(), panel);
    // That makes 2.5 s since the refresh, past the 2 s of the first opening.
    frames(10, 0.1f);
    EXPECT_EQ(single(), nullptr) << "2 s after the refresh (its first show time kept)";
}

TEST_F(ItemNoticeTest, SingleNoticeOfAMissingItemStillCloses) {
    // No item has the id 999. The panel still opens, without a status and with its count hidden,
    // and its timer must run as usual so that it does not stay on screen.
    ui->openItemSingleNotice(999, 5, 1.0f);
    UIItemSingleNoticePanel* panel = single();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->shownStatus(), eItemStatus::None);
    EXPECT_FALSE(isShown(panel->m_itemCount.get()->gameObject()));
    frames(20, 0.1f);
    EXPECT_EQ(single(), nullptr);
}

// ---------------------------------------------------------------- multi notice

TEST_F(ItemNoticeTest, FourItemsAreCentredFiveStartLeftAndTheFifthIsSnapped) {
    // 30001 sells gold and not a package, so the window starts with the granted items and shows no
    // package card first.
    UIItemMultiNoticeWindow* four = openMulti(30001, grant(kFour));
    ASSERT_NE(four, nullptr);
    UIItemMultiNoticeScrollView& view = *four->m_scrollView;
    EXPECT_EQ(view.maxShowItemCount(), 4);
    auto* content = view.content()->getComponent<engine::RectTransform>();
    EXPECT_EQ(content->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(view.content()->getComponent<engine::HorizontalLayoutGroup>()->childAlignment, engine::TextAnchor::MiddleCenter);
    // 4 s is ample for four cards that come 0.5 s apart.
    frames(40, 0.1f);
    EXPECT_EQ(listed(view), (std::vector<int32_t>{1, 2, 5011, 7001}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.0f) << "nothing to snap";
    // The first window has to be fully gone, or openMulti could return it in place of the second
    // one.
    four->onCloseImmediately();
    settle();

    UIItemMultiNoticeWindow* five = openMulti(30001, grant(kFive));
    ASSERT_NE(five, nullptr);
    UIItemMultiNoticeScrollView& list = *five->m_scrollView;
    content = list.content()->getComponent<engine::RectTransform>();
    EXPECT_EQ(content->pivot(), engine::Vector2(0.0f, 0.5f));
    EXPECT_EQ(list.content()->getComponent<engine::HorizontalLayoutGroup>()->childAlignment, engine::TextAnchor::MiddleLeft);
    // The cards come at about 0, 0.5, 1 and 1.5 s, so at 1.9 s the fifth is still to come and
    // nothing has scrolled.
    frames(19, 0.1f);  // four items added, 0.5 s apart
    EXPECT_EQ(list.itemCount(), 4);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.0f);
    // At 2.2 s the fifth card, due at about 2 s, has been added and the list has had time to start
    // moving.
    frames(3, 0.1f);
    ASSERT_EQ(list.itemCount(), 5);
    // With the pivot at the left edge, showing a card further right means moving the content to
    // the left, hence a negative x.
    EXPECT_LT(content->anchoredPosition().x, -1.0f) << "the fifth snapped into view";
}

TEST_F(ItemNoticeTest, CopiesOfOneItemMergeIntoOneCard) {
    UIItemMultiNoticeWindow* window = openMulti(30001, grant(kTwice));
    ASSERT_NE(window, nullptr);
    frames(20, 0.1f);
    UIItemMultiNoticeScrollView& view = *window->m_scrollView;
    // One entry although the package has two rows for gold; the sum stands on the card.
    ASSERT_EQ(listed(view), std::vector<int32_t>{1});
    auto* card = view.getItem<UIItemMultiNoticeScrollItem>(0)->card()->getComponent<UICurrencyData>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->m_buyCount.getText(), "X 300");
}

TEST_F(ItemNoticeTest, APackageShowsItselfForASecondThenItsContentsHalfASecondApart) {
    // kNested holds the package kFour (with its four items) and 5 cash.
    UIItemMultiNoticeWindow* window = openMulti(kFourShop, grant(kNested));
    ASSERT_NE(window, nullptr);
    UIItemMultiNoticeScrollView& view = *window->m_scrollView;
    // Records each change of the list together with its time, beginning with the state right after
    // opening. This checks the order and the timing in one run of 80 x 0.05 = 4 s.
    std::vector<std::pair<std::vector<int32_t>, float>> states{{listed(view), 0.0f}};
    for (int i = 1; i <= 80; ++i) {
        frame(0.05f);
        if (listed(view) != states.back().first) states.emplace_back(listed(view), i * 0.05f);
    }
    // The empty list is the gap between the package's card and its contents. Cash appears twice
    // because the 5 from the outer package are not merged with the 10 from the inner one.
    const std::vector<std::vector<int32_t>> expected = {
        {kFour}, {}, {1}, {1, 2}, {1, 2, 5011}, {1, 2, 5011, 7001}, {1, 2, 5011, 7001, 2}};
    // Printed only on failure, so that a missing or extra state can be seen with its time.
    std::string trail;
    for (const auto& [ids, t] : states) {
        trail += std::to_string(t) + ":";
        for (int32_t id : ids) trail += " " + std::to_string(id);
        trail += "; ";
    }
    ASSERT_EQ(states.size(), expected.size()) << trail;
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(states[k].first, expected[k]) << k;
    // The package for 1 s and its 0.3 s disappearance, then the contents 0.5 s apart.
    EXPECT_GE(states[1].second, 1.3f) << "gone";
    // 1 s of showing and 0.3 s of disappearing make 1.3 s, which leaves up to three frames of 0.05
    // s for the first content.
    EXPECT_LE(states[2].second, 1.45f) << "the first content just after";
    // The states before index 3 belong to the package and the first content. The tolerance of 0.06
    // s is just over one frame, as a change is noticed only at a frame's end.
    for (size_t k = 3; k < states.size(); ++k) EXPECT_NEAR(states[k].second - states[k - 1].second, 0.5f, 0.06f) << k;
}

TEST_F(ItemNoticeTest, TokenToastOnceAndTheTokenCardHalfASecondAfterShow) {
    addCar(101)->grade(3);  // at its top grade: its cards turn into tokens
    // Granted after the car has reached its top grade, since the conversion into tokens happens
    // during the grant.
    auto actor = grant(kTokens);
    int32_t converted = 0;
    for (const auto& item : actor->getCollectItemEnumerator()) converted += item->changedTokenCount;
    // Without a converted card the toast and token checks below would have no subject.
    ASSERT_GT(converted, 0);
    engine::GameObject* listener = slot("Listener");
    // Added before the window opens, so that no refresh is missed.
    auto* refreshes = listener->addComponent<RefreshItemCounter>();
    UIItemMultiNoticeWindow* window = openMulti(30001, actor);
    ASSERT_NE(window, nullptr);
    frame(0.0f);
    EXPECT_EQ(toasts(), 1);
    UIItemMultiNoticeScrollView& view = *window->m_scrollView;
    UIItemMultiNoticeScrollItem* card = view.getItem<UIItemMultiNoticeScrollItem>(0);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->localAddItem()->itemId, 201);
    // The token card is due 0.5 s after the end of Show, at about 0.8 s. The checks at 0.7 s and
    // 0.9 s lie on either side of that moment.
    frames(3, 0.1f);  // Show (0.3 s) has ended
    EXPECT_EQ(card->transform()->find("UITokenData"), nullptr);
    frames(4, 0.1f);
    EXPECT_EQ(card->transform()->find("UITokenData"), nullptr) << "0.4 s after Show";
    frames(2, 0.1f);
    EXPECT_NE(card->transform()->find("UITokenData"), nullptr) << "0.6 s after Show";
    EXPECT_EQ(refreshes->count, 1);
    frames(20, 0.1f);
    // At most one and not exactly one, because the first toast may have ended by now.
    EXPECT_LE(toasts(), 1) << "the token card brings no toast of its own";
}

TEST_F(ItemNoticeTest, CurrencyFliesToTheLobbyCounterAtTheEndOfShow) {
    UICurrencyValue* goldCounter = buildCurrencyValue(ui->getMainLastSafeArea()->transform(), eCurrency::Gold, eCurrencyValueId::LobbyMain, {140.0f, 28.0f});
    // Set without animation, so the counter starts from a known 0 although the server is about to
    // add the gold.
    goldCounter->setAmount(0, false);
    UIItemMultiNoticeWindow* window = openMulti(30001, grant(kTwice));
    ASSERT_NE(window, nullptr);
    frame(0.0f);
    UIItemMultiNoticeScrollItem* card = window->m_scrollView->getItem<UIItemMultiNoticeScrollItem>(0);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->currencyIcon(), nullptr);
    // The counter just beside the card's icon: a short flight.
    const engine::Vector3 iconOffset = goldCounter->icon()->transform()->position() - goldCounter->transform()->position();
    goldCounter->transform()->setPosition(card->currencyIcon()->transform()->position() + engine::Vector3(3.0f, 4.0f, 0.0f) - iconOffset);
    // 0.2 s is still inside the 0.3 s of Show, and the flight may start only at its end.
    frames(2, 0.1f);
    EXPECT_EQ(flyingIcons(), 0) << "still showing";
    int32_t maxFlying = 0;
    // 200 frames of 1/32 s are 6.25 s. The icons exist only for part of that time, so the highest
    // number seen is kept.
    for (int i = 0; i < 200; ++i) {
        frame(kDt);
        maxFlying = std::max(maxFlying, flyingIcons());
    }
    EXPECT_GT(maxFlying, 0);
    // After the landing the counter must agree with the amount the server holds.
    EXPECT_EQ(goldCounter->value(), itemCount(1));
}

TEST_F(ItemNoticeTest, ClosingTheWindowOpensTheNextQueuedCar) {
    setItem(203, 10);  // car 103 can be assembled
    // The queue holds the item id of the car's card, 203, not the id of the car, 103.
    ui->m_canBeAssembledCarBuffers.add(203);
    UIItemMultiNoticeWindow* window = openMulti(30001, grant(kTwice));
    ASSERT_NE(window, nullptr);
    // Lets the opening finish first, so that the close acts on a window at rest.
    settle();
    window->onClose();
    settle();
    // The stub notes the type each assemble window is opened with, here 10000 plus the card's item
    // id.
    EXPECT_EQ(AssembleWindowStub::s_types, std::vector<int32_t>{10000 + 203});
    EXPECT_TRUE(ui->m_canBeAssembledCarBuffers.isEmpty());
}

// ---------------------------------------------------------------- end to end

class PurchaseTest : public ItemNoticeTest {
protected:
    void SetUp() override {
        ItemNoticeTest::SetUp();
        // Comes after the base set-up, which has to provide the databases first.
        db<ShopDB>(eDB::Shop)->checkLogin(1);
    }
    // Makes a real purchase and returns the server's answer. The callback runs within the request,
    // so answer is filled before the return; it stays null if no answer came, which callers check
    // first. The icon is where a currency flight starts and may be null.
    std::shared_ptr<S2C_BuyShopItem> buy(int32_t shopId, bool isCardPack, engine::GameObject* icon) {
        std::shared_ptr<S2C_BuyShopItem> answer;
        server->requestBuyShopItem(shopId, 1, false, isCardPack, icon, 0, [&](std::shared_ptr<S2C_BuyShopItem> s2c) { answer = s2c; });
        return answer;
    }
};

TEST_F(PurchaseTest, OneCurrencyGrantFliesToTheLobbyCounterWithItsSoundAndNotice) {
    setItem(2, 100);  // cash to pay with
    setItem(1, 0);
    UICurrencyValue* goldCounter = buildCurrencyValue(ui->getMainLastSafeArea()->transform(), eCurrency::Gold, eCurrencyValueId::LobbyMain, {140.0f, 28.0f});
    UICurrencyValue* cashCounter = buildCurrencyValue(ui->getMainLastSafeArea()->transform(), eCurrency::Cash, eCurrencyValueId::LobbyMain, {140.0f, 28.0f});
    goldCounter->setAmount(0, false);
    cashCounter->setAmount(100, false);
    engine::GameObject* icon = slot("ShopGoodsIcon");
    // Placed 5 units from the counter's icon (3 across, 4 up), so the flight is short and ends
    // within the simulated time.
    icon->transform()->setPosition(goldCounter->icon()->transform()->position() + engine::Vector3(3.0f, 4.0f, 0.0f));
    sound->played.clear();
    auto answer = buy(30001, false, icon);
    ASSERT_TRUE(answer && answer->isSuccess());
    EXPECT_NE(std::find(sound->played.begin(), sound->played.end(), static_cast<int32_t>(eSfx::GetItem)), sound->played.end());
    // The notice is already open when the purchase returns, before a single frame has run.
    ASSERT_NE(single(), nullptr);
    EXPECT_EQ(single()->m_itemCount->text(), StringHelper::toStr(1000, true));
    // The server has already added the 1000 gold; the display holds back until an icon arrives.
    EXPECT_EQ(goldCounter->value(), 0) << "until the first landing";
    int32_t maxFlying = 0;
    for (int i = 0; i < 160; ++i) {
        frame(kDt);
        maxFlying = std::max(maxFlying, flyingIcons());
    }
    // At some frame the full number of icons must be in the air together, so the first may not
    // land before the last has started.
    EXPECT_EQ(maxFlying, GameSettings::instance().radialGainItemEvent().eventCount);
    EXPECT_EQ(goldCounter->value(), 1000);
    // 100 cash less the price of 10.
    EXPECT_EQ(cashCounter->value(), 90) << "the price paid";
}

TEST_F(PurchaseTest, ACardPackRefreshesEachCardAndShowsNoNotice) {
    // This pack is paid for in gold.
    setItem(1, 5000);
    auto* refreshes = slot("Listener")->addComponent<RefreshItemCounter>();
    auto answer = buy(90005, true, nullptr);
    ASSERT_TRUE(answer && answer->isSuccess()) << (answer ? answer->m_error : -1);
    // The number of cards is read from the answer and not pinned, so the test does not depend on
    // what the pack gives.
    const int32_t cards = static_cast<int32_t>(answer->m_localAddItemActor->getCollectItemEnumerator().size());
    EXPECT_GT(cards, 0);
    // With 3 cards, for example, 4 messages are expected.
    EXPECT_EQ(refreshes->count, 1 + cards) << "the price's currency, then one per card";
    EXPECT_EQ(single(), nullptr);
    EXPECT_EQ(multi(), nullptr);
}

TEST_F(PurchaseTest, APackageWhoseCardsAssembleACarQueuesItAndOpensItWhenTheNoticeCloses) {
    // This is the package that tableRows unlocks; with the repository's own row it would not be on
    // offer from the start.
    auto answer = buy(10002, false, nullptr);  // 200 cash and 10 cards of car 103
    ASSERT_TRUE(answer && answer->isSuccess()) << (answer ? answer->m_error : -1);
    UIItemMultiNoticeWindow* window = multi();
    ASSERT_NE(window, nullptr);
    // The car is queued as soon as the purchase is answered, by the item id of its card.
    EXPECT_EQ(ui->m_canBeAssembledCarBuffers.m_itemIds, std::vector<int32_t>{203});
    // 4 s with the notice open must not open the assemble window; only the close below may do
    // that.
    frames(40, 0.1f);
    EXPECT_TRUE(AssembleWindowStub::s_types.empty());
    window->onClose();
    settle();
    EXPECT_EQ(AssembleWindowStub::s_types, std::vector<int32_t>{10000 + 203});
}

}  // namespace
}  // namespace game_ui_tests
