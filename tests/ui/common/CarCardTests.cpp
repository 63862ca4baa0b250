// The car cards over the real server's data: a table of owned or not × status × switches
// (stars, arrow, background, count text, lock, buy count and the click), the upgrade bit from
// message 22, the level-up blink and the buy animation on fake time.
#include "tests/ui/common/ItemUITest.h"

#include "game/eUIMessage.h"

#include "data/StringHelper.h"

namespace game_ui_tests {
namespace {

constexpr int32_t kCar = 102;      // Classic, maximum grade 4; cards 202: 10 to assemble, 25 at grade 2
constexpr int32_t kCard = 202;
constexpr int32_t kSportsCard = 204;  // unlocked at level 5
constexpr int32_t kEngineMaterial = 5011;

using eType = UICarAssembleLevelUpWindowData::eType;

// cardData gives data with the default switches, build turns it into a card, and the other helpers
// reduce what is visible to numbers and strings that a table can compare.
class CarCardTest : public ItemUITest {
protected:
    // The card of kCard as the screens build it.
    std::shared_ptr<UICarCardData::Data> cardData(std::shared_ptr<LocalCar> car, int32_t cardId = kCard) {
        // A new object on each call, so a test may change it freely before build. A null car means
        // the card's car is not owned. Set the item count before calling, since the item is looked
        // up here.
        auto data = std::make_shared<UICarCardData::Data>();
        data->active = std::make_shared<UICarCardData::Active>();
        data->localItem = item(cardId);
        data->localCar = std::move(car);
        data->localItems = allItems();
        // Above the unlock level 5 of kSportsCard, so a test of the lock has to lower it.
        data->userLevel = 10;
        data->buyCounts = KorvaneHelper::iMinMax(2, 5);
        return data;
    }
    UICarCardData* build(std::shared_ptr<UICarDataBase::BaseData> data) { return GameItemCardBuilders::instantiateCarCardData(slot(), std::move(data)); }

    static int32_t litStars(const UICarGrade& grade) {
        int32_t n = 0;
        // A lit star needs both its place and its icon shown, while shownStars counts the places
        // alone. A car of grade 2 with maximum grade 4 and too few cards gives 2 lit out of 4
        // shown.
        for (const auto& star : grade.m_stars) n += isShown(star.object.get()) && isShown(star.icon.get()->gameObject()) ? 1 : 0;
        return n;
    }
    static int32_t shownStars(const UICarGrade& grade) {
        int32_t n = 0;
        for (const auto& star : grade.m_stars) n += isShown(star.object.get()) ? 1 : 0;
        return n;
    }
    std::string arrowOf(const UICarDataBase& card) const {
        const engine::Image* arrow = card.m_itemStatusArrow->m_arrow.get();
        // The visibility is checked first, so a sprite left on a hidden arrow is not taken for a
        // shown one.
        return isShown(arrow->gameObject()) ? arrow->sprite() : std::string("hidden");
    }
    // What a click did: the window opened (with its mode) or the lobby messages.
    std::string clickOf(UICarDataBase& card) {
        RecordingServerUi::s_calls.clear();
        FakeLobbyScene::s_selected.clear();
        // Remembered because a click may move the lobby without selecting a car; the comparison
        // below catches that as well.
        const int32_t before = lobbyState();
        card.onClick();
        frame(0.02f);
        if (!AssembleWindowStub::s_types.empty()) {
            // The mode sits in the ten-thousands of the recorded number, and the integer division
            // drops the rest: anything from 10000 to 19999 gives "window 1".
            const int32_t opened = AssembleWindowStub::s_types.back();
            AssembleWindowStub::s_types.clear();
            // Closed and settled so that the next click starts without a window from this one.
            ui->closeAllWindow();
            settle();
            return "window " + std::to_string(opened / 10000);
        }
        // Either sign counts. A click made when the lobby is already in the target state changes
        // no state, and only the recorded selection gives it away.
        if (!FakeLobbyScene::s_selected.empty() || lobbyState() != before) {
            return "lobby " + (FakeLobbyScene::s_selected.empty() ? std::string("-") : FakeLobbyScene::s_selected.front()) + " state " +
                   std::to_string(lobbyState());
        }
        return "nothing";
    }
};

struct CardCase {
    const char* name;
    bool owned;
    int32_t grade;        // of the owned car
    int64_t cards;
    bool material;        // an engine material for the first upgrade
    eItemStatus status;
    std::string arrow;    // sprite path or "hidden"
    // Cards held over cards needed. The first number is not capped, as in "30/25", and at the
    // maximum grade a fixed text replaces both.
    std::string count;
    int32_t lit, shown;  // a level-up lights the next star at once (its blink)
    std::string click;    // "window N", "lobby" or "nothing"
};

// Runs all cases on one player. The row with 30 of 25 cards and a material sets both status bits,
// yet the arrow and the click follow the level-up, and three stars are lit: two for the grade and
// the blinking next one.
TEST_F(CarCardTest, OwnedOrNotByStatusShowsStarsArrowCountAndClick) {
    const std::string levelUp = spritePath(503), upgrade = spritePath(504);
    const std::vector<CardCase> cases = {
        {"not owned, few cards", false, 0, 3, false, eItemStatus::None, "hidden", "3/10", 0, 4, "nothing"},
        {"not owned, assemble", false, 0, 10, false, eItemStatus::EnableAssemble, "hidden", "10/10", 0, 4, "window 1"},
        {"owned, nothing to do", true, 2, 3, false, eItemStatus::None, "hidden", "3/25", 2, 4, "lobby"},
        {"owned, level up", true, 2, 25, false, eItemStatus::EnableLevelUp, levelUp, "25/25", 3, 4, "window 2"},
        {"owned, upgrade", true, 2, 3, true, eItemStatus::EnableUpgrade, upgrade, "3/25", 2, 4, "lobby"},
        {"owned, level up and upgrade", true, 2, 30, true, eItemStatus::EnableLevelUp | eItemStatus::EnableUpgrade, levelUp, "30/25", 3, 4,
         "window 2"},
        {"owned at maximum grade", true, 4, 99, false, eItemStatus::None, "hidden", StringHelper::get("common_max"), 4, 4, "lobby"},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counts are written for every case, because the items carry over from the case
        // before.
        setItem(kCard, c.cards);
        setItem(kEngineMaterial, c.material ? 10 : 0);
        std::shared_ptr<LocalCar> car;
        if (c.owned) {
            // The first owned case adds the car and the later ones find it again; only its grade
            // changes. For the cases not owned, the pointer stays null.
            car = cars().cars().find(kCar) ? cars().cars().find(kCar) : addCar(kCar);
            car->grade(c.grade);
        }
        UICarCardData* card = build(cardData(car));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->itemStatus(), c.status);
        EXPECT_EQ(arrowOf(*card), c.arrow);
        EXPECT_EQ(card->m_carCardNumber->text(), c.count);
        EXPECT_EQ(litStars(*card->m_carGrade), c.lit);
        EXPECT_EQ(shownStars(*card->m_carGrade), c.shown);
        EXPECT_EQ(spriteOf(card->m_bg.get()), spritePath(564)) << "the card's grade B background";
        EXPECT_EQ(card->m_buyCountObject.getText(), "X 2~5");
        const std::string click = clickOf(*card);
        // The uuid is known only at run time, so the table says just "lobby" and the full text is
        // put together here.
        if (c.click == "lobby") {
            EXPECT_EQ(click, "lobby " + car->uuid() + " state " + std::to_string(static_cast<int32_t>(eLobbyState::CarInfo)));
        } else {
            EXPECT_EQ(click, c.click);
        }
        card->gameObject()->setActive(false);
    }
}

TEST_F(CarCardTest, StatusesTheRulesCannotReachShowTheirArrowAndClick) {
    setItem(kCard, 3);
    UICarCardData* card = build(cardData(addCar(kCar)));
    ASSERT_NE(card, nullptr);
    // Forced by hand, since an owned car has nothing to assemble. Assembling has no arrow of its
    // own and also suppresses the level-up arrow.
    card->setItemStatus(eItemStatus::EnableAssemble | eItemStatus::EnableLevelUp);
    EXPECT_EQ(arrowOf(*card), "hidden");
    EXPECT_EQ(clickOf(*card), "window 1") << "assemble wins over level-up";
    card->setItemStatus(eItemStatus::EnableEquipSpecialParts);
    EXPECT_EQ(arrowOf(*card), spritePath(505));
    // With both bits set the upgrade arrow (504) wins over the equip arrow (505).
    card->setItemStatus(eItemStatus::EnableUpgrade | eItemStatus::EnableEquipSpecialParts);
    EXPECT_EQ(arrowOf(*card), spritePath(504));
}

TEST_F(CarCardTest, SwitchesHidePartsAndTheCountSwitchDropsTheStatus) {
    setItem(kCard, 25);
    auto data = cardData(addCar(kCar));
    data->localCar->grade(2);
    auto active = std::make_shared<UICarCardData::Active>();
    active->isBuyCount = false;
    active->isGrade = false;
    active->isCarCardNumber = false;
    active->isNew = false;
    data->active = active;
    // The data does ask for the new mark, so its absence below is due to the switch alone.
    data->isNew = true;
    UICarCardData* card = build(data);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->m_buyCountObject.isActive());
    EXPECT_FALSE(isShown(card->m_carGrade));
    EXPECT_FALSE(isShown(card->m_carCardNumber));
    EXPECT_FALSE(isShown(card->m_new.get())) << "the new switch is off";
    // 25 cards at grade 2 give EnableLevelUp in the table above, so None here comes from the count
    // being switched off.
    EXPECT_EQ(card->itemStatus(), eItemStatus::None) << "no card counter, no status";

    // Maximum-grade stars and the new mark.
    auto maxStars = cardData(nullptr);
    auto maxActive = std::make_shared<UICarCardData::Active>();
    // Without a car the card would light no star; this switch lights all four.
    maxActive->isMaxGrade = true;
    maxStars->active = maxActive;
    maxStars->isNew = true;
    UICarCardData* second = build(maxStars);
    EXPECT_EQ(litStars(*second->m_carGrade), 4);
    EXPECT_TRUE(isShown(second->m_new.get()));
}

TEST_F(CarCardTest, LockShowsBelowTheUnlockLevelAndABuyCountOfNoneIsStillPrinted) {
    setItem(kSportsCard, 1);
    // One level on each side of the unlock level 5 and the level itself: the lock shows at 4 and
    // is gone at exactly 5.
    for (const auto& [level, shown] : std::vector<std::pair<int32_t, bool>>{{4, true}, {5, false}, {6, false}}) {
        auto data = cardData(nullptr, kSportsCard);
        data->userLevel = level;
        data->buyCounts = KorvaneHelper::iMinMax(0, 0);
        UICarCardData* card = build(data);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->m_lock.isActive(), shown) << "level " << level;
        if (shown) {
            EXPECT_EQ(card->m_lock.getText(), StringHelper::toLevel(5));
        }
        // Equal ends print as one number, not as a range like "X 2~5", and zero does not hide the
        // text.
        EXPECT_EQ(card->m_buyCountObject.getText(), "X 0");
        EXPECT_TRUE(card->m_buyCountObject.isActive());
    }
    auto off = cardData(nullptr, kSportsCard);
    off->userLevel = 1;
    auto active = std::make_shared<UICarCardData::Active>();
    active->isLock = false;
    off->active = active;
    EXPECT_FALSE(build(off)->m_lock.isActive()) << "lock switched off";
}

TEST_F(CarCardTest, GarageCardMarksAndBackground) {
    // Exactly the 10 cards needed to assemble; no car is set in the data, so the card counts as
    // not owned.
    setItem(kCard, 10);
    auto data = std::make_shared<UICarData::Data>();
    data->active = std::make_shared<UICarData::Active>();
    data->localItem = item(kCard);
    data->localItems = allItems();
    UICarData* assemble = GameItemCardBuilders::instantiateCarData(slot(), data);
    ASSERT_NE(assemble, nullptr);
    EXPECT_EQ(spriteOf(assemble->m_bg.get()), spritePath(UICarData::kShopCarOpenBg));
    EXPECT_TRUE(isShown(assemble->m_readyToOpen.get()));
    EXPECT_FALSE(isShown(assemble->m_empty.get()));
    EXPECT_FALSE(isShown(assemble->m_oil.get()));
    EXPECT_FALSE(assemble->m_rank.getText().empty());

    setItem(kCard, 2);
    // The item is fetched again so that the second card sees the new count of 2; the rest of the
    // data is reused.
    data->localItem = item(kCard);
    UICarData* empty = GameItemCardBuilders::instantiateCarData(slot(), data);
    EXPECT_EQ(spriteOf(empty->m_bg.get()), spritePath(UICarData::kShopCarBg));
    EXPECT_TRUE(isShown(empty->m_empty.get())) << "not owned, nothing to assemble";
    EXPECT_TRUE(empty->isNotGet());
}

TEST_F(CarCardTest, MessageTwentyTwoSetsAndClearsTheUpgradeBitFromTheServer) {
    setItem(kCard, 3);
    setItem(kEngineMaterial, 0);
    auto car = addCar(kCar);
    car->grade(2);
    UICarCardData* card = build(cardData(car));
    ASSERT_EQ(card->itemStatus(), eItemStatus::None);
    // The new material alone does not touch the card; the message makes it work out its upgrade
    // bit again, and the second round shows that the bit is also cleared.
    setItem(kEngineMaterial, 5);
    ui->sendMessage(static_cast<int32_t>(eUIMessage::RefreshEnableUpgradeCar));
    EXPECT_EQ(card->itemStatus(), eItemStatus::EnableUpgrade);
    EXPECT_EQ(arrowOf(*card), spritePath(504));
    setItem(kEngineMaterial, 0);
    ui->sendMessage(static_cast<int32_t>(eUIMessage::RefreshEnableUpgradeCar));
    EXPECT_EQ(card->itemStatus(), eItemStatus::None);

    // A card of a car not owned asks nothing.
    UICarCardData* notOwned = build(cardData(nullptr));
    // The same amount that set the bit on the owned card, so None here comes from the missing car.
    setItem(kEngineMaterial, 5);
    ui->sendMessage(static_cast<int32_t>(eUIMessage::RefreshEnableUpgradeCar));
    EXPECT_EQ(notOwned->itemStatus(), eItemStatus::None);
}

TEST_F(CarCardTest, LevelUpBlinkTogglesEveryHalfSecondAndSurvivesSwitchingOffAndOn) {
    setItem(kCard, 25);
    auto car = addCar(kCar);
    car->grade(2);
    UICarCardData* card = build(cardData(car));
    ASSERT_TRUE(hasFlag(card->itemStatus(), eItemStatus::EnableLevelUp));
    UICarGrade& grade = *card->m_carGrade;
    // Stars are indexed from 0, so index 2 is the third star, the one after grade 2.
    engine::GameObject* next = grade.m_stars[2].icon.get()->gameObject();
    ASSERT_TRUE(grade.isBlinking());
    EXPECT_TRUE(next->activeSelf()) << "the next star lights at once";
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // Five frames of 0.1 s make half a second, one toggle per sample. The star starts lit, so
        // the first sample finds it off.
        frames(5, 0.1f);
        seen.push_back(next->activeSelf());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    card->gameObject()->setActive(false);
    frame(0.02f);
    EXPECT_FALSE(grade.isBlinking());
    card->gameObject()->setActive(true);
    frame(0.02f);
    EXPECT_TRUE(grade.isBlinking()) << "restarted when switched on again";
    // The blink starts anew with the star lit, and the half second after it turns the star off
    // again.
    EXPECT_TRUE(next->activeSelf());
    frames(5, 0.1f);
    EXPECT_FALSE(next->activeSelf());
}

TEST_F(CarCardTest, BuyAnimationCountsUpOnGameTimeThenWaitsBeforeTheStatus) {
    setItem(kCard, 10);
    auto data = cardData(nullptr);
    data->buyCounts = KorvaneHelper::iMinMax(5, 5);
    data->isBuyAnimation = true;
    UICarCardData* card = build(data);
    ASSERT_NE(card, nullptr);
    // The 10 cards held already include the 5 bought, so the count starts at 10 - 5 = 5. The
    // status is held back too, although 10 cards are enough to assemble.
    EXPECT_EQ(card->m_carCardNumber->text(), "5/10") << "the count before the purchase";
    EXPECT_EQ(card->itemStatus(), eItemStatus::None);
    card->playBuyAnimation();
    frames(5, 0.1f);  // 0.5 s at 5 a second: 2.5 more
    // 5 + 2.5 = 7.5, shown without its fraction.
    EXPECT_EQ(card->m_carCardNumber->text(), "7/10");
    frames(6, 0.1f);  // the tween has ended (1 s), the 0.3 s wait runs
    EXPECT_EQ(card->m_carCardNumber->text(), "10/10");
    EXPECT_EQ(card->itemStatus(), eItemStatus::None);
    // 1.6 s in all, past the 1 s of counting and the 0.3 s wait, so the status may now appear.
    frames(5, 0.1f);
    EXPECT_EQ(card->itemStatus(), eItemStatus::EnableAssemble);
    EXPECT_FALSE(card->isBuyAnimating());
}

TEST_F(CarCardTest, BuyAnimationNeverStartsBelowZero) {
    // Cards turned into tokens leave fewer than were bought.
    setItem(kCard, 2);
    auto data = cardData(nullptr);
    data->buyCounts = KorvaneHelper::iMinMax(5, 5);
    data->isBuyAnimation = true;
    UICarCardData* card = build(data);
    // 2 - 5 would be -3, so the start is held at 0; the count then ends at the 2 cards really
    // held, not at the 5 bought.
    EXPECT_EQ(card->m_carCardNumber->text(), "0/10");
    card->playBuyAnimation();
    frames(20, 0.1f);
    EXPECT_EQ(card->m_carCardNumber->text(), "2/10");
}

TEST_F(CarCardTest, MissingRowsShowTheTemplateWithoutAction) {
    auto data = std::make_shared<UICarCardData::Data>();
    // Built by hand with an id that has no row. The other fields of the data keep their defaults,
    // so the card has to cope without a car or an item list.
    data->localItem = std::make_shared<KorvaneHelper::LocalItem>(999, ItemType(eItem::CarCard, 1), 5, KorvaneHelper::ItemLevel(1),
                                                                 KorvaneHelper::ItemDurability(1), KorvaneHelper::ItemGrade(0));
    UICarCardData* card = build(data);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->itemStatus(), eItemStatus::None);
    EXPECT_FALSE(card->m_buyCountObject.isActive());
    EXPECT_FALSE(isShown(card->m_carCardNumber));
    EXPECT_EQ(clickOf(*card), "nothing");
    card->playBuyAnimation();  // nothing to count
    frames(3, 0.1f);
}

}  // namespace
}  // namespace game_ui_tests
