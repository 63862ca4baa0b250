/*
 * Fills the level-up window with the player's level bar, the reward of the level reached and a
 * strip of car cards for that level and the next. The window's initialize hands the level to the
 * reward and the strip and asks the server for the bar's record. The strip stays transparent until
 * the open clip sends onScrollAnimationEvent, which starts the routine that shows it and lets it
 * glide into place. When the clip has ended, a card pack reward also brings up a tip.
 */
#include "ui/common/windows/UILevelUpWindow.h"

#include "ui/common/UIGameToastMsg.h"
#include "ui/common/items/GameItemCardBuilders.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/ItemSprites.h"

#include "server/GameServer.h"

#include "game/StartUpPlatform.h"

#include "data/GameTableHelper.h"
#include "data/ItemRewardTable.h"
#include "data/PlayerTable.h"
#include "data/StringHelper.h"

#include "foundation/Logx.h"
#include "foundation/StringFormat.h"
#include "foundation/TimeHelper.h"

#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"

#include <cmath>

using KorvaneHelper::Logx;

namespace {

// Gives null when there is no table helper, and callers check for it. The type and the id are
// passed separately, so each call must name a matching pair.
template <class TTable>
const TTable* table(eTable id) {
    GameTableHelper* tables = GameTableHelper::instance();
    return tables ? tables->getTable<TTable>(id) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- reward

void UILevelUpReward::initialize(int32_t userLevel) {
    // Reset before the lookups, so that a level without a reward does not leave the item of an
    // earlier call for onAnimationOpenEndEvent to find.
    m_itemId = 0;
    const PlayerTable* players = table<PlayerTable>(eTable::Player);
    const PlayerRow* player = players ? players->getRowByLevel(userLevel) : nullptr;
    const ItemRewardTable* rewards = table<ItemRewardTable>(eTable::ItemReward);
    // The lookup goes from level to player row, reward id, reward row and item. A gap at any step
    // gives 0 or null to the steps after it, so the single check on `item` covers them all.
    const int32_t rewardId = player ? player->m_rewardId : 0;
    const ItemRewardRow* reward = rewards && rewardId > 0 && rewards->existRow(rewardId) ? rewards->getRow(rewardId) : nullptr;
    const ItemRow* item = reward ? item_rows::item(reward->itemId()) : nullptr;
    if (!item) {
        // Level 1 has reward 0; a missing row shows no reward instead of a blank one.
        if (rewardId > 0 && Logx::isActive()) Logx::error("Level {0}: no reward row or item for reward {1}", userLevel, rewardId);
        gameObject()->setActive(false);
        return;
    }
    // An earlier call may have hidden the object.
    gameObject()->setActive(true);
    m_itemId = item->id();
    if (engine::Text* name = m_name.get()) name->setText(StringHelper::get(item->nameId()));
    item_sprites::set(m_icon.get(), item->spriteId(), false);
    if (engine::Text* count = m_count.get()) count->setText(StringHelper::toX(reward->itemCount()));
}

// ---------------------------------------------------------------- strip

void UILevelUpScrollView::initialize(const BaseData* baseData) {
    UIScrollView::initialize(baseData);
    // Hides the cards until the scroll routine raises the alpha, so they are not seen at rest
    // while the window opens.
    if (engine::CanvasGroup* group = m_contentCanvasGroup.get()) group->setAlpha(0.0f);
    const auto* data = dynamic_cast<const Data*>(baseData);
    if (!data) return;
    addItems(data->userLevel, data->userLevel);
    // The first argument picks the cards, the second stays the player's own level. For level 5 the
    // strip gets the cards of 5, then those of 6, and both are told that the player is at 5.
    addItems(data->userLevel + 1, data->userLevel);
}

void UILevelUpScrollView::addItems(int32_t level, int32_t userLevel) {
    const ItemTable* items = table<ItemTable>(eTable::Item);
    if (!items) return;
    for (const ItemRow* row : items->findItemIdsByUserLevel(eItem::CarCard, level)) {
        // A card without its car row counts as inactive.
        const CarRow* car = item_rows::carByCard(row->id());
        if (!car || !car->isActive()) continue;
        UILevelUpScrollItem::Data data;
        data.userLevel = userLevel;
        data.itemRow = row;
        addItem<UILevelUpScrollItem>(data);
    }
}

void UILevelUpScrollView::startScrollAnimation() {
    // Only one routine may move the strip, so a repeated event restarts the glide.
    if (m_coScroll.isRunning()) stopRoutine(m_coScroll);
    m_coScroll = {};
    if (!gameObject()->activeInHierarchy()) return;
    m_coScroll = startRoutine(coScrollAnimation());
}

engine::Routine UILevelUpScrollView::coScrollAnimation() {
    const auto nextFrame = engine::wait::nextFrame();
    if (engine::CanvasGroup* group = m_contentCanvasGroup.get()) group->setAlpha(1.0f);
    engine::ScrollArea* area = scrollRect();
    // Set in the same step that makes the cards visible, with no wait between, so that no frame
    // shows them at rest first.
    if (area) area->setHorizontalNormalizedPosition(m_scrollAnimation.startNormalizedPosition);
    // Three cards or fewer do not glide; the sound plays at once.
    if (itemCount() < 4 || !area) {
        playGameUISfx(eSfx::PlayerLevelUp);
        co_return;
    }
    float position = m_scrollAnimation.startNormalizedPosition;
    // smoothDamp reads and updates the velocity on each call, so it has to live outside the loop.
    float velocity = 0.0f;
    while (true) {
        // A pressed button ends the glide where it stands, so the routine no longer moves the
        // strip against the player's drag. Each way out of the routine plays the sound once.
        if (engine::Input::getMouseButton(0) || std::fabs(position) <= kEndPosition) {
            playGameUISfx(eSfx::PlayerLevelUp);
            co_return;
        }
        // The position eases towards 0 in ever smaller steps, which is why the loop ends at
        // kEndPosition and does not wait for exactly 0.
        position = engine::smoothDamp(position, 0.0f, velocity, m_scrollAnimation.smoothTime, KorvaneHelper::TimeHelper::deltaTime());
        area->setHorizontalNormalizedPosition(position);
        co_await nextFrame;
    }
}

void UILevelUpScrollItem::initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) {
    UIScrollItem::initialize(scrollView, baseData, itemIndex);
    const auto* data = dynamic_cast<const Data*>(baseData);
    if (!data || !data->itemRow) return;
    auto card = std::make_shared<UICarCardData::Data>();
    // The item is made from the table row and not taken from the player's own, with level,
    // durability and grade all 0.
    card->localItem = std::make_shared<KorvaneHelper::LocalItem>(data->itemRow->id(), data->itemRow->getType(), 0,
                                                                 KorvaneHelper::ItemLevel(0), KorvaneHelper::ItemDurability(0),
                                                                 KorvaneHelper::ItemGrade(0));
    card->userLevel = data->userLevel;
    card->isNew = true;
    // Active holds a switch for each part of the card: the new mark, grade, maximum grade and lock
    // are on, the buy count and card number off.
    auto active = std::make_shared<UICarCardData::Active>();
    active->isNew = true;
    active->isBuyCount = false;
    active->isGrade = true;
    active->isMaxGrade = true;
    active->isCarCardNumber = false;
    active->isLock = true;
    card->active = active;
    GameItemCardBuilders::instantiateCarCardData(gameObject(), card);
}

// ---------------------------------------------------------------- window

void UILevelUpWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    const auto* levelUp = dynamic_cast<const UILevelUpWindowData*>(&data);
    // Data of another type gives level 0.
    m_userLevel = levelUp ? levelUp->userLevel : 0;
    if (GameServer* server = GameServer::getInstance()) {
        const engine::Ref<UILevelUpWindow> self(this);
        // The bar shows the server's record, while the reward and the strip use the level from the
        // window data. The reply may come after the window is gone, hence the Ref and the check.
        server->requestGetUserInfo([self](std::shared_ptr<KorvaneHelper::LevelExp> levelExp) {
            UILevelUpWindow* window = self.get();
            KorvaneHelper::UILevelExp* bar = window ? window->m_levelExp.get() : nullptr;
            GameTableHelper* tables = GameTableHelper::instance();
            if (bar && levelExp) bar->setImmediately(*levelExp, tables ? tables->getUserMaxExp(levelExp->level) : 0);
        });
    }
    if (UILevelUpReward* reward = m_reward.get()) reward->initialize(m_userLevel);
    if (UILevelUpScrollView* view = m_scrollView.get()) {
        // Lives only in this block, so the view must not keep the pointer after initialize
        // returns.
        UILevelUpScrollView::Data viewData;
        viewData.userLevel = m_userLevel;
        view->initialize(&viewData);
    }
    // The level is padded to two digits: 7 gives Player_Level07, 12 gives Player_Level12.
    StartUpPlatform::instance().logAnalyticsEvent(KorvaneHelper::StringFormat::format("Player_Level{0:00}", m_userLevel));
}

void UILevelUpWindow::onAnimationOpenEndEvent() {
    UIGameWindow::onAnimationOpenEndEvent();
    const UILevelUpReward* reward = m_reward.get();
    // Depends on the reward's initialize having run, since that sets the item id. No reward, or
    // one of another type, shows no tip.
    const ItemRow* item = reward ? item_rows::item(reward->itemId()) : nullptr;
    if (item && item->mainType() == eItem::CardPack) UIGameToastMsg::create("common_cardpack_tip");
}

void UILevelUpWindow::onScrollAnimationEvent() {
    if (UILevelUpScrollView* view = m_scrollView.get()) view->startScrollAnimation();
}

void UILevelUpWindow::onAnimationEvent(std::string_view handler, const engine::AnimationEventArg& argument) {
    // The event added to the Open clip in buildLevelUpWindow arrives here by name. All others must
    // go on to the base class, or its own clip events would be lost.
    if (handler == "onScrollAnimationEvent") {
        onScrollAnimationEvent();
        return;
    }
    UIGameWindow::onAnimationEvent(handler, argument);
}
