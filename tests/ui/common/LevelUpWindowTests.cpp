// The level-up window with the real server and its template: the level and bar, the reward,
// the cards of the level and the next (inactive and row-less cars skipped), the strip shown at
// once for 3 cards and scrolled in for 5 (stopped by a touch), an empty strip, the card-pack
// toast, the analytics event, and the open animation's scroll event.
#include "tests/ui/common/GameWindowsTest.h"
#include "tests/support/Repository.h"

#include "ui/common/UIGameToastMsg.h"

#include "server/databases/UserDB.h"

#include "engine/input/Input.h"

namespace game_ui_tests {
namespace {

class LevelUpWindowTest : public GameWindowsTest {
protected:
    UILevelUpWindow* open(int32_t level) {
        auto* window = dynamic_cast<UILevelUpWindow*>(ui->openLevelUpWindow(level, nullptr));
        EXPECT_NE(window, nullptr);
        return window;
    }
    static std::vector<int32_t> cardIds(UILevelUpWindow* window) {
        std::vector<int32_t> ids;
        for (const auto& ref : window->m_scrollView->getItemEnumerator()) {
            auto* card = ref->gameObject()->getComponentInChildren<UICarCardData>();
            ids.push_back(card && card->data() && card->data()->localItem ? card->data()->localItem->id() : -1);
        }
        return ids;
    }
    static float alphaOf(UILevelUpWindow* window) { return window->m_scrollView->m_contentCanvasGroup->alpha(); }
    int32_t levelUpSounds() const {
        int32_t n = 0;
        for (int32_t id : sound->played) n += id == static_cast<int32_t>(eSfx::PlayerLevelUp);
        return n;
    }
};

}  // namespace

TEST_F(LevelUpWindowTest, TheLevelTheBarAndTheRewardComeFromTheServerAndTheTables) {
    UILevelUpWindow* window = open(2);
    ASSERT_NE(window, nullptr);
    // A fresh player is level 1 with 0 of 100.
    EXPECT_EQ(window->m_levelExp->level(), 1);
    EXPECT_FLOAT_EQ(window->m_levelExp->m_exp[0]->maxValue(), 100.0f);
    // Level 2's reward 8 is an item row; its name, icon and "X n".
    const ItemRewardRow* reward = GameTableHelper::instance()->getRow<ItemRewardRow>(eTable::ItemReward, 8);
    ASSERT_NE(reward, nullptr);
    const ItemRow* item = item_rows::item(reward->itemId());
    ASSERT_NE(item, nullptr);
    UILevelUpReward* shown = window->m_reward.get();
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_EQ(shown->itemId(), item->id());
    EXPECT_EQ(shown->m_name->text(), StringHelper::get(item->nameId()));
    EXPECT_EQ(shown->m_count->text(), "X " + std::to_string(reward->itemCount()));
    EXPECT_EQ(spriteOf(shown->m_icon.get()), spritePath(item->spriteId()));
    // The analytics event, once.
    EXPECT_EQ(ScriptedStartUpPlatform::s_events, std::vector<std::string>{"Player_Level02"});
}

TEST_F(LevelUpWindowTest, LevelOneHasNoRewardAndShowsItsThreeCardsWithoutScrolling) {
    UILevelUpWindow* window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->m_reward->gameObject()->activeSelf());
    EXPECT_EQ(cardIds(window), (std::vector<int32_t>{201, 202, 203}));
    EXPECT_FLOAT_EQ(alphaOf(window), 0.0f);
    sound->played.clear();
    window->onScrollAnimationEvent();
    EXPECT_FLOAT_EQ(alphaOf(window), 1.0f);
    EXPECT_FALSE(window->m_scrollView->isScrollingIn());
    EXPECT_EQ(levelUpSounds(), 1);
}

TEST_F(LevelUpWindowTest, TheCardsOfTheLevelThenOfTheNextSkippingInactiveAndRowlessCars) {
    UILevelUpWindow* window = open(4);
    ASSERT_NE(window, nullptr);
    // Level 4's 205, 209, 210, then level 5's 204 and 206; 207's car is inactive and 208 has
    // no car row.
    EXPECT_EQ(cardIds(window), (std::vector<int32_t>{205, 209, 210, 204, 206}));
    // Each a locked, new card of the window's level with its maximum grade.
    auto* card = window->m_scrollView->getItem(0)->gameObject()->getComponentInChildren<UICarCardData>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->data()->userLevel, 4);
    EXPECT_EQ(card->data()->localItem->count(), 0);
}

TEST_F(LevelUpWindowTest, FiveCardsScrollInAndATouchStopsThem) {
    UILevelUpWindow* window = open(4);
    ASSERT_NE(window, nullptr);
    settle();  // the open animation's own scroll-in plays and ends
    sound->played.clear();
    window->m_scrollView->startAnimationEvent();
    ASSERT_TRUE(window->m_scrollView->isScrollingIn());
    EXPECT_EQ(levelUpSounds(), 0);
    frames(5, 0.02f);
    ASSERT_TRUE(window->m_scrollView->isScrollingIn());
    const float stoppedAt = window->m_scrollView->scrollRect()->horizontalNormalizedPosition();
    EXPECT_GT(stoppedAt, 0.003f);
    engine::ScriptedInput::instance().mouseDown(0, {10.0f, 10.0f});
    frames(2, 0.02f);
    EXPECT_FALSE(window->m_scrollView->isScrollingIn());
    engine::ScriptedInput::instance().mouseUp(0, {10.0f, 10.0f});
    frames(2, 0.02f);
    EXPECT_EQ(levelUpSounds(), 1);
    // Without a touch it arrives by itself, with the sound once.
    sound->played.clear();
    window->m_scrollView->startAnimationEvent();
    frames(400, 0.02f);
    EXPECT_FALSE(window->m_scrollView->isScrollingIn());
    EXPECT_EQ(levelUpSounds(), 1);
}

TEST_F(LevelUpWindowTest, ALevelWithoutCardsShowsAnEmptyStripAndTheRewardAsUsual) {
    UILevelUpWindow* window = open(6);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->m_scrollView->isEmpty());
    EXPECT_TRUE(window->m_reward->gameObject()->activeSelf());
    window->onScrollAnimationEvent();
    EXPECT_FLOAT_EQ(alphaOf(window), 1.0f);
}

TEST_F(LevelUpWindowTest, TheOpenAnimationSendsTheScrollEventAndACardPackRewardItsToast) {
    const int32_t cardPackLevel = 6;  // the fixture's
    UILevelUpWindow* window = open(1);
    ASSERT_NE(window, nullptr);
    settle();
    // The clip's event made the strip visible (3 cards: no scroll), and the sound played.
    EXPECT_FLOAT_EQ(alphaOf(window), 1.0f);
    EXPECT_EQ(levelUpSounds(), 1);
    EXPECT_EQ(engine::GameObject::find("UIGameToastMsg"), nullptr);
    window->onClose();
    settle();
    open(cardPackLevel);
    settle();
    EXPECT_NE(engine::GameObject::find("UIGameToastMsg"), nullptr);
}

}  // namespace game_ui_tests
