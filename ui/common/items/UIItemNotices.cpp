/*
 * Fills and drives two popups for granted items: a panel for one item that closes itself on a
 * timer, and a window with a horizontal list that adds its items one by one. The panel looks up
 * the item row, sets the visuals, asks the server for the arrow status and restarts the timer. In
 * the window, the list picks a plain or a package sequence from the shop's item type, and that
 * coroutine adds scroll items at timed intervals. Each scroll item builds a card by item type and
 * then waits for animation events, which trigger the currency message, the token card or the
 * removal of a package. Server replies and coroutines can outlast the widgets, so they hold
 * weak-style references and test them before use.
 */
#include "ui/common/items/UIItemNotices.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/UIGameToastMsg.h"
#include "ui/common/items/CurrencyValueBroadcaster.h"
#include "ui/common/items/GameItemCardBuilders.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/ItemSprites.h"

#include "server/GameServer.h"
#include "server/databases/CarDB.h"

#include "game/GameHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameResourceHelper.h"
#include "game/eUIMessage.h"

#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/ShopTable.h"
#include "data/StringHelper.h"

#include "foundation/Logx.h"

#include "engine/core/Screen.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

using KorvaneHelper::Logx;

// ---------------------------------------------------------------- single notice

void UIItemSingleNoticePanel::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGamePanel::initialize(data);
    const auto* record = dynamic_cast<const UIItemSingleNoticePanelData*>(&data);
    // The base class hands over a generic record, so its real type is checked here. With a wrong
    // record the panel shows no item but still starts its timer, so it does not stay open.
    if (!record) {
        if (Logx::isActive()) Logx::error("UIItemSingleNoticePanel: not a notice record");
        restartClose();
        return;
    }
    // Must be set before setItem, which starts the close coroutine that reads it.
    m_showTime = record->showTime;
    setItem(record->itemId, record->itemCount);
}

// The show time is not passed in, so the one from initialize applies again.
void UIItemSingleNoticePanel::resetItem(int32_t itemId, int64_t itemCount) {
    playOpenSfx();
    playMotion("Open", static_cast<int32_t>(eMotion::Open), 0.0f, true);
    setItem(itemId, itemCount);
}

// Serves both the first show and an in-place refresh, so it must undo whatever the previous item
// left behind. Both the success and the failure path end in restartClose.
void UIItemSingleNoticePanel::setItem(int32_t itemId, int64_t itemCount) {
    const ItemRow* row = item_rows::item(itemId);
    if (!row) {
        if (Logx::isActive()) Logx::error("Failed show item notice: no item row {0}", itemId);
        // Without a row only the count and the arrow are hidden; the icon, name and background
        // keep their last look until the panel closes.
        if (engine::Text* count = m_itemCount.get()) count->gameObject()->setActive(false);
        showStatus(eItemStatus::None);
        restartClose();
        return;
    }
    item_sprites::set(m_itemIcon.get(), row->spriteId(), false);
    if (engine::Text* name = m_itemName.get()) name->setText(StringHelper::get(row->nameId()));
    if (engine::Text* count = m_itemCount.get()) {
        // An earlier call with an unknown item may have hidden the count, so it is shown again.
        count->gameObject()->setActive(true);
        count->setText(StringHelper::toStr(itemCount, true));
    }
    setBg(*row);
    setStatus(itemId, *row);
    restartClose();
}

void UIItemSingleNoticePanel::setBg(const ItemRow& row) {
    engine::Image* bg = m_itemBg.get();
    if (!bg) return;
    if (row.mainType() == eItem::Currency) {
        item_sprites::set(bg, GameResourceHelper::getCurrencyBgId(static_cast<eCurrency>(row.subType())), false);
        // The same image is reused between items; white removes the grade tint that a previous
        // item that was not a currency may have left.
        bg->setColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        return;
    }
    // Everything but currency shares one glow sprite and differs only by the colour taken from
    // main type and grade.
    item_sprites::set(bg, kGlowBg, false);
    bg->setColor(GameSettings::instance().item().getGradeGlowColor(row.mainType(), row.grade()));
}

void UIItemSingleNoticePanel::setStatus(int32_t itemId, const ItemRow& row) {
    GameServer* server = GameServer::getInstance();
    // The reply may come after the panel is gone, so the callbacks capture a reference and look
    // the panel up again instead of capturing this.
    const engine::Ref<UIItemSingleNoticePanel> self(this);
    if (row.mainType() == eItem::Material) {
        // Clears the previous item's arrow at once; the reply then sets the real status.
        showStatus(eItemStatus::None);
        if (server) {
            server->requestGetPartsItemStatus(itemId, [self](eItemStatus status) {
                if (UIItemSingleNoticePanel* panel = self.get()) panel->showStatus(status);
            });
        }
        return;
    }
    if (row.mainType() != eItem::CarCard) {
        showStatus(eItemStatus::None);
        return;
    }
    // The status of the card's car from the player's whole inventory; a failed answer leaves
    // the arrow as it was.
    if (!server) return;
    server->requestGetAllItems([self, itemId](std::shared_ptr<ItemDB::Items> items, std::shared_ptr<CarDB::Cars> cars) {
        UIItemSingleNoticePanel* panel = self.get();
        if (!panel) return;
        // A card item does not carry its car's id, so the car row is found in reverse, from the
        // card.
        const CarRow* carRow = item_rows::carByCard(itemId);
        if (!carRow) {
            if (Logx::isActive()) Logx::error("Failed show item notice status: no car of card {0}", itemId);
            panel->showStatus(eItemStatus::None);
            return;
        }
        // A null list or a missing entry counts as not owned, which becomes count 0 or grade 0
        // below.
        std::shared_ptr<LocalCar> car = cars ? cars->find(carRow->id()) : nullptr;
        std::shared_ptr<KorvaneHelper::LocalItem> card = items ? items->find(itemId) : nullptr;
        bool isEnableUpgrade = false;
        bool isEnableEquip = false;
        if (car && items) {
            // The call needs a parts variable, but its value is not read afterwards; only the
            // returned flag matters.
            eParts parts = eParts::Engine;
            isEnableUpgrade = car->isEnableUpgrade(*items, false, parts);
            isEnableEquip = car->isEnableEquipSpecialParts(*items);
        }
        // For example, 12 cards of a car the player does not own are judged with count 12, grade 0
        // and both flags false.
        panel->showStatus(GameHelper::getItemStatus(card ? card->count() : 0, car ? car->grade() : 0, carRow, isEnableUpgrade, isEnableEquip));
    });
}

void UIItemSingleNoticePanel::showStatus(eItemStatus status) {
    m_status = status;
    if (UIItemStatusArrow* arrow = m_itemStatusArrow.get()) arrow->setStatus(status);
}

void UIItemSingleNoticePanel::restartClose() {
    // The old timer has to go first, or it would close the panel too early. With a show time of 2
    // s and a reset at 1.5 s, the panel closes at 3.5 s instead of 2 s.
    if (m_coClose.isRunning()) stopRoutine(m_coClose);
    m_coClose = {};
    // No timer runs while the panel is inactive in the hierarchy.
    if (gameObject()->activeInHierarchy()) m_coClose = startRoutine(coClose());
}

engine::Routine UIItemSingleNoticePanel::coClose() {
    co_await engine::wait::seconds(m_showTime);
    // The handle is emptied before onClose, so isClosing is already false and restartClose would
    // not try to stop the coroutine that is now running.
    m_coClose = {};
    onClose();
}

// ---------------------------------------------------------------- multi notice item

void UIItemMultiNoticeScrollItem::initialize(KorvaneHelper::UIScrollView* scrollView, const BaseData* baseData, int32_t itemIndex) {
    UIScrollItem::initialize(scrollView, baseData, itemIndex);
    const auto* data = dynamic_cast<const Data*>(baseData);
    // Returning here leaves the item without a card and without the Show motion, so the data must
    // carry a grant.
    if (!data || !data->localAddItem) {
        if (Logx::isActive()) Logx::error("UIItemMultiNoticeScrollItem: no granted item");
        return;
    }
    // These are kept as members because the animation events that use them arrive long after this
    // call, when the caller's local record no longer exists.
    m_localAddItem = data->localAddItem;
    m_localItem = data->localAddItem->localItem;
    m_changedTokenCount = data->localAddItem->changedTokenCount;
    m_changedTokenItem = data->localAddItem->changedTokenItem;
    buildCard(*data);
    // Started last, since the end event of this motion reads the type and the currency icon that
    // buildCard sets.
    setMotion(eMotion::Show);
}

void UIItemMultiNoticeScrollItem::buildCard(const Data& data) {
    const LocalAddItem& grant = *data.localAddItem;
    const ItemRow* row = item_rows::item(grant.itemId);
    engine::GameObject* parent = m_dataParent.get() ? m_dataParent.get() : gameObject();
    if (!row) {
        // Nothing to show nor to fly.
        if (Logx::isActive()) Logx::error("Failed show granted item: no item row {0}", grant.itemId);
        // The member starts as Currency, the type for which onShowEndEvent queues a message, so
        // the default is replaced here.
        m_itemType = static_cast<eItem>(0);
        return;
    }
    m_itemType = row->mainType();
    // A grant has one exact amount, so the range the cards expect is built from a single number.
    const KorvaneHelper::iMinMax counts(grant.itemCount);
    switch (m_itemType) {
        case eItem::Parts:
        case eItem::SpecialParts:
        case eItem::Material: {
            UIPartsData::Data parts;
            parts.localItem = grant.localItem;
            parts.buyCounts = counts;
            parts.isNew = grant.isNew;
            parts.isActiveUpgrade = true;
            if (UIPartsData* card = GameItemCardBuilders::instantiatePartsData(parent, parts)) m_card = card->gameObject();
            break;
        }
        case eItem::Car:
        case eItem::CarCard: {
            auto active = std::make_shared<UICarCardData::Active>();
            active->isNew = true;
            active->isBuyCount = true;
            active->isGrade = true;
            active->isCarCardNumber = true;
            active->isLock = false;
            auto car = std::make_shared<UICarCardData::Data>();
            car->active = active;
            car->localCar = grant.localCar;
            car->localItem = grant.localItem;
            car->buyCounts = counts;
            car->localItems = data.localItems;
            car->isNew = grant.isNew;
            // The card receives the token conversion too, while the separate token card is added
            // later by coShowToken.
            car->changedTokenItem = grant.changedTokenItem;
            car->changedTokenCount = grant.changedTokenCount;
            if (UICarCardData* card = GameItemCardBuilders::instantiateCarCardData(parent, car)) m_card = card->gameObject();
            break;
        }
        case eItem::Currency: {
            if (UICurrencyData* card = GameItemCardBuilders::instantiateCurrencyData(parent, {grant.localItem, counts})) {
                m_card = card->gameObject();
                // Remembered for onShowEndEvent, which hands this icon to the currency message.
                m_currencyIcon = card->itemIcon();
            }
            break;
        }
        default:
            // Types without a case of their own end here, including the package types, so a
            // package in the package sequence is shown as a plain card.
            if (UINormalData* card = GameItemCardBuilders::instantiateNormalData(parent, grant.itemId, grant.itemCount)) m_card = card->gameObject();
            break;
    }
}

void UIItemMultiNoticeScrollItem::setMotion(eMotion motion) {
    // The animator picks its state from this integer, for example 2 for Show and 3 for Disappear.
    // The motions report their end through onAnimationEvent.
    if (engine::Animator* animator = m_animator.get()) animator->setInteger("motion", static_cast<int32_t>(motion));
}

void UIItemMultiNoticeScrollItem::setDisappear(std::function<void()> callback) {
    // Stored before the motion starts, so it is in place when the end event fires.
    m_disappearCallback = std::move(callback);
    setMotion(eMotion::Disappear);
}

void UIItemMultiNoticeScrollItem::onShowEndEvent() {
    if (m_itemType == eItem::Currency) {
        if (GameMsgHelper* messages = GameMsgHelper::getInstance()) {
            messages->add(std::make_unique<SetCurrencyItemMsg>(eCurrencyValueId::LobbyMain, m_localItem, m_currencyIcon.get(), true, true), 0.0f);
        }
    }
    // Independent of the type check above: any grant with converted tokens gets the token card.
    if (m_changedTokenCount > 0) startRoutine(coShowToken());
}

engine::Routine UIItemMultiNoticeScrollItem::coShowToken() {
    co_await engine::wait::seconds(kTokenDelay);
    if (UITokenData* token = GameItemCardBuilders::instantiateTokenData(gameObject())) token->initialize(m_changedTokenCount, false);
    // Sent even if no token card could be built, so listeners still learn of the changed token
    // item.
    sendMessage(static_cast<int32_t>(eUIMessage::RefreshItem), KorvaneHelper::Args{std::any(m_changedTokenItem)});
}

void UIItemMultiNoticeScrollItem::onDisappearEndEvent() {
    if (!m_disappearCallback) return;
    // The callback may dispose this item: run a copy.
    const std::function<void()> callback = m_disappearCallback;
    callback();
}

void UIItemMultiNoticeScrollItem::onAnimationEvent(std::string_view handler, const engine::AnimationEventArg&) {
    // Handler names are compared as exact text, so renaming one in the animation clip or here
    // breaks the link silently. Other names are ignored.
    if (handler == "onShowEndEvent") onShowEndEvent();
    else if (handler == "onDisappearEndEvent") onDisappearEndEvent();
}

// ---------------------------------------------------------------- multi notice list

void UIItemMultiNoticeScrollView::initialize(const BaseData* baseData) {
    UIScrollView::initialize(baseData);
    const auto* data = dynamic_cast<const Data*>(baseData);
    // Whole items that fit across the screen, rounded down: 1920 / 230 gives 8. It must be known
    // before setContentAlignment and addItem, which both compare against it.
    m_maxShowItemCount = engine::Screen::width() / kItemWidth;
    if (!data || !data->localAddItemActor) {
        if (Logx::isActive()) Logx::error("UIItemMultiNoticeScrollView: no granted items");
        return;
    }
    // Alignment is settled once from the total, before the first item appears, not as items
    // arrive.
    setContentAlignment(data->localAddItemActor->collectAddItemCount());
    initItems(data->shopId, data->localAddItemActor, data->localItems);
}

void UIItemMultiNoticeScrollView::setContentAlignment(int32_t itemCount) {
    engine::GameObject* content = m_content.get();
    if (!content) return;
    // With room for 8, a grant of 8 is centred and cannot be scrolled, while 9 start at the left
    // edge and can.
    const bool isFromLeft = itemCount > m_maxShowItemCount;
    if (auto* rect = content->getComponent<engine::RectTransform>()) {
        // The content hangs from the viewport's left edge or from its centre, by its pivot.
        const float x = isFromLeft ? 0.0f : 0.5f;
        // Both anchors share the same x, so the width is free, while y from 0 to 1 stretches the
        // content over the viewport's height.
        rect->setAnchorMin({x, 0.0f});
        rect->setAnchorMax({x, 1.0f});
        rect->setPivot({x, 0.5f});
        rect->setAnchoredPosition({0.0f, 0.0f});
    }
    if (auto* row = content->getComponent<engine::HorizontalLayoutGroup>()) {
        row->childAlignment = isFromLeft ? engine::TextAnchor::MiddleLeft : engine::TextAnchor::MiddleCenter;
        row->setDirty();
    }
    // A row that fits has nothing to scroll; the scroll area would hold it at the left edge.
    if (engine::ScrollArea* area = scrollRect()) area->horizontal = isFromLeft;
}

void UIItemMultiNoticeScrollView::initItems(int32_t shopId, const std::shared_ptr<LocalAddItemActor>& actor,
                                            const std::shared_ptr<ItemDB::Items>& localItems) {
    Dispose();
    // A sequence from an earlier call is stopped first, otherwise two coroutines would add items
    // to the same list.
    if (m_coShow.isRunning()) stopRoutine(m_coShow);
    m_coShow = {};
    if (!actor) return;
    GameTableHelper* tables = GameTableHelper::instance();
    const ShopTable* shops = tables ? tables->getTable<ShopTable>(eTable::Shop) : nullptr;
    // The path is shop id, shop row, then item row; existRow guards the lookup. A break anywhere
    // leaves row null, which selects the plain sequence.
    const ShopRow* shop = shops && shops->existRow(shopId) ? shops->getRow(shopId) : nullptr;
    const ItemRow* row = shop ? item_rows::item(shop->itemId()) : nullptr;
    if (!row && Logx::isActive()) Logx::warn("Item notice of shop {0}: no shop or item row, items shown one by one", shopId);
    const bool isPackage = row && (row->mainType() == eItem::NormalPackage || row->mainType() == eItem::LinkPackage);
    // An inactive view starts no sequence, so no items are added.
    if (!gameObject()->activeInHierarchy()) return;
    m_coShow = startRoutine(isPackage ? coPackageSequence(actor, localItems) : coPlainSequence(actor, localItems));
}

UIItemMultiNoticeScrollItem* UIItemMultiNoticeScrollView::addItem(const LocalAddItem::Ptr& localAddItem,
                                                                   const std::shared_ptr<ItemDB::Items>& localItems) {
    UIItemMultiNoticeScrollItem::Data data;
    data.localItems = localItems;
    data.localAddItem = localAddItem;
    auto* item = UIScrollView::addItem<UIItemMultiNoticeScrollItem>(data);
    // Scrolls to the new item only once the row overflows, for example from the ninth when 8 fit.
    if (item && itemCount() > m_maxShowItemCount) snapToHorizontal(getItemIndex(item), true, nullptr);
    return item;
}

// The shared pointers are taken by value so that the coroutine frame keeps them alive across its
// waits; references could dangle after initItems returns.
engine::Routine UIItemMultiNoticeScrollView::coPlainSequence(std::shared_ptr<LocalAddItemActor> actor,
                                                             std::shared_ptr<ItemDB::Items> localItems) {
    const LocalAddItemActor::AddItems items = actor->getDistinctCollectItems();
    for (const LocalAddItem::Ptr& item : items) {
        addItem(item, localItems);
        co_await engine::wait::seconds(m_itemShowDelay);
    }
    // Clearing the handle makes isShowing report false once the last delay has passed.
    m_coShow = {};
}

// A grant without bundle contents is added as in the plain sequence. One with contents is shown
// for 1 s, plays Disappear, is removed, and only then are its contents added, by default 0.5 s
// apart.
engine::Routine UIItemMultiNoticeScrollView::coPackageSequence(std::shared_ptr<LocalAddItemActor> actor,
                                                               std::shared_ptr<ItemDB::Items> localItems) {
    const LocalAddItemActor::AddItems items = actor->getAddItemEnumerator();
    for (const LocalAddItem::Ptr& item : items) {
        if (!item) continue;
        if (!item->isExistBundleItem()) {
            addItem(item, localItems);
            co_await engine::wait::seconds(m_itemShowDelay);
            continue;
        }
        // The package itself, then, once it has gone, what it held. (The locals live at the
        // loop's level: no co_await inside a nested block's own variables.)
        const engine::Ref<UIItemMultiNoticeScrollItem> packageRef(addItem(item, localItems));
        // Shared between this frame and the callback, so the callback can still write to it if the
        // coroutine has been stopped meanwhile.
        const std::shared_ptr<bool> isGone = std::make_shared<bool>(false);
        co_await engine::wait::seconds(kPackageShowSeconds);
        UIItemMultiNoticeScrollItem* shown = packageRef.get();
        // If the package item could not be added or vanished during the wait, no end event will
        // come, so the flag is set directly and the contents follow at once.
        if (shown) {
            const engine::Ref<UIItemMultiNoticeScrollView> self(this);
            // The callback runs from onDisappearEndEvent. It removes the package item and then
            // raises the flag, so the contents are added to a list the package has already left.
            shown->setDisappear([self, packageRef, isGone] {
                UIItemMultiNoticeScrollView* view = self.get();
                UIItemMultiNoticeScrollItem* gone = packageRef.get();
                if (view && gone) view->disposeItem(gone);
                *isGone = true;
            });
        } else {
            *isGone = true;
        }
        // The flag outlives the wait (the frame holds it); the predicate keeps only its address.
        co_await engine::wait::until([flag = isGone.get()] { return *flag; });
        for (const LocalAddItem::Ptr& bundle : item->bundleItems) {
            addItem(bundle, localItems);
            co_await engine::wait::seconds(m_itemShowDelay);
        }
    }
    m_coShow = {};
}

// ---------------------------------------------------------------- multi notice window

void UIItemMultiNoticeWindow::initialize(KorvaneHelper::UIWidgetData& data) {
    UIGameWindow::initialize(data);
    const auto* record = dynamic_cast<const UIItemMultiNoticeWindowData*>(&data);
    if (!record) {
        if (Logx::isActive()) Logx::error("UIItemMultiNoticeWindow: not a notice record");
        return;
    }
    // A local record is enough: the view reads it during initialize and passes its shared pointers
    // on to the sequence.
    UIItemMultiNoticeScrollView::Data viewData;
    viewData.shopId = record->shopId;
    viewData.localAddItemActor = record->localAddItemActor;
    viewData.localItems = record->localItems;
    if (UIItemMultiNoticeScrollView* view = m_scrollView.get()) view->initialize(&viewData);
    // The view reports a missing grant itself; here it only means there is no token toast to
    // consider.
    if (!record->localAddItemActor) return;
    for (const LocalAddItem::Ptr& item : record->localAddItemActor->getCollectItemEnumerator()) {
        if (item && item->changedTokenCount > 0) {
            // One toast covers the whole grant, however many items were converted, so the loop
            // ends at the first match.
            UIGameToastMsg::create("common_changed_token_tip");
            break;
        }
    }
}

void UIItemMultiNoticeWindow::onClose() {
    UIGameWindow::onClose();
    // Runs after the base close; without a helper instance the buffer is simply not checked.
    if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->checkOpenCanBeAssembledCarBuffer(nullptr);
}
