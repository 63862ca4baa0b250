/*
 * Fills and runs the car cards: name, picture, grade stars, card count, lock, status arrow and the
 * action on a click. UICarDataBase::initialize takes the data, applies the display switches, looks
 * up the table rows and sets the widgets, with the item status last. That status is the state the
 * parts share: it drives the arrow, the blinking star, the garage card's marks and what onClick
 * does, and server replies or the end of the buy animation change it later. The two card classes
 * at the end add their own steps to the base ones. Widget references may be empty, so a template
 * without a part simply shows less.
 */
#include "ui/common/items/UICarCards.h"

#include "ui/common/GameUIHelper.h"
#include "ui/common/items/ItemRows.h"
#include "ui/common/items/ItemSprites.h"

#include "server/GameServer.h"
#include "server/protocols/CarProtocols.h"

#include "game/FormulaHelper.h"
#include "game/GameHelper.h"
#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameResourceHelper.h"
#include "game/eUIMessage.h"

#include "data/DebugSettings.h"
#include "data/StringHelper.h"
#include "data/eLobbyState.h"

#include "foundation/CoroutineHelper.h"
#include "foundation/GraphicHelper.h"
#include "foundation/Logx.h"

#include <algorithm>
#include <cmath>

using KorvaneHelper::Logx;

// ---------------------------------------------------------------- text object

void UITextObject::setActive(bool isActive) const {
    if (engine::GameObject* go = object.get()) go->setActive(isActive);
}

void UITextObject::setText(const std::string& value) const {
    if (engine::Text* t = text.get()) t->setText(value);
}

bool UITextObject::isActive() const {
    const engine::GameObject* go = object.get();
    return go && go->activeSelf();
}

std::string UITextObject::getText() const {
    const engine::Text* t = text.get();
    return t ? t->text() : std::string();
}

// ---------------------------------------------------------------- arrow

void UIItemStatusArrow::setStatus(eItemStatus status) {
    engine::Image* arrow = m_arrow.get();
    if (!arrow) return;
    // EnableAssemble hides the arrow even when other flags are set with it.
    if (status == eItemStatus::None || hasFlag(status, eItemStatus::EnableAssemble)) {
        arrow->gameObject()->setActive(false);
        return;
    }
    arrow->gameObject()->setActive(true);
    // One arrow stands for several flags, so the order of the tests is their priority. A status
    // with both upgrade and special parts shows the upgrade arrow.
    if (hasFlag(status, eItemStatus::EnableLevelUp)) item_sprites::set(arrow, eResource::Icon_MiniLevelUpArrow, true);
    else if (hasFlag(status, eItemStatus::EnableUpgrade)) item_sprites::set(arrow, eResource::Icon_MiniUpgradeArrow, true);
    else if (hasFlag(status, eItemStatus::EnableEquipSpecialParts)) item_sprites::set(arrow, eResource::Icon_MiniEquipArrow, true);
}

// ---------------------------------------------------------------- card number

void UICarCardNumber::set(const KorvaneHelper::LocalItem* localItem, int32_t carGrade, const CarRow* carRow) {
    set(localItem ? localItem->count() : 0, carGrade, carRow);
}

void UICarCardNumber::set(int64_t itemCount, int32_t carGrade, const CarRow* carRow) {
    engine::Text* number = m_number.get();
    if (!number) return;
    GameHelper::getCarCardCurMaxNumString(itemCount, carGrade, carRow, [number](const std::string& text, bool) { number->setText(text); });
}

void UICarCardNumber::set(int64_t curItemCount, int64_t maxItemCount, int32_t curCarGrade, int32_t maxCarGrade) {
    engine::Text* number = m_number.get();
    if (!number) return;
    // At the highest grade the counts no longer matter and a fixed text replaces them: grade 6 of
    // 6 shows that text, grade 5 of 6 the current and needed counts.
    number->setText(curCarGrade == maxCarGrade ? StringHelper::get("common_max") : StringHelper::get("car_card_cur_max", curItemCount, maxItemCount));
}

std::string UICarCardNumber::text() const {
    const engine::Text* number = m_number.get();
    return number ? number->text() : std::string();
}

// ---------------------------------------------------------------- grade

void UICarGrade::initialize(int32_t grade, int32_t maxGrade) {
    // Ends an earlier blink first; it would otherwise go on switching a star after the loop below
    // has set it.
    stopBlink();
    m_grade = grade;
    m_isEnableLevelUp = false;
    for (size_t i = 0; i < m_stars.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        const bool shown = index < maxGrade;
        if (engine::GameObject* star = m_stars[i].object.get()) star->setActive(shown);
        // With grade 3 of 5 and six stars, stars 0 to 4 are shown, 0 to 2 of them are lit, and
        // star 5 is hidden whole.
        if (engine::Image* icon = m_stars[i].icon.get(); icon && shown) icon->gameObject()->setActive(index < grade);
    }
}

void UICarGrade::setEnableLevelUp() {
    // The grade doubles as the index of the next star: at grade 3, index 3 is the fourth star, the
    // first unlit one. With six stars and grade 6 there is no next star, and nothing blinks.
    if (m_grade < 0 || m_grade >= static_cast<int32_t>(m_stars.size())) return;
    // Noted even when the object is inactive and no routine can start, so that onEnable can start
    // the blink later.
    m_isEnableLevelUp = true;
    stopBlink();
    if (gameObject()->activeInHierarchy()) m_coEnableLevelUp = startRoutine(coEnableLevelUp());
}

void UICarGrade::onEnable() {
    if (m_isEnableLevelUp && !m_coEnableLevelUp.isRunning()) setEnableLevelUp();
}

// Drops the handle but keeps m_isEnableLevelUp, so that onEnable finds no running blink and starts
// a new one.
void UICarGrade::onDisable() { m_coEnableLevelUp = {}; }

void UICarGrade::stopBlink() {
    if (m_coEnableLevelUp.isRunning()) stopRoutine(m_coEnableLevelUp);
    m_coEnableLevelUp = {};
}

// Does not end by itself; stopBlink ends it and may leave the star lit or dark, which initialize
// then sets right. The icon is fetched once at the start, so a new grade has to come through
// initialize.
engine::Routine UICarGrade::coEnableLevelUp() {
    const engine::Ref<engine::Image> icon = m_stars[static_cast<size_t>(m_grade)].icon;
    bool lit = true;
    for (;;) {
        if (engine::Image* i = icon.get()) i->gameObject()->setActive(lit);
        co_await engine::wait::seconds(kBlinkSeconds);
        lit = !lit;
    }
}

// ---------------------------------------------------------------- base card

void UICarDataBase::awake() {
    const engine::Ref<UICarDataBase> self(this);
    registMessage(eUIMessage::RefreshEnableUpgradeCar, [self](const KorvaneHelper::Args* datas) {
        if (UICarDataBase* card = self.get()) card->refreshEnableUpgradeCarCallback(datas);
    });
    // The grey is applied once on waking, which needs m_lock wired by then. Later calls change
    // just the visibility and the text.
    if (engine::GameObject* lock = m_lock.object.get()) {
        if (auto* image = lock->getComponent<engine::Image>()) KorvaneHelper::GraphicHelper::setGrayScale(image, 1.0f);
    }
}

void UICarDataBase::initialize(std::shared_ptr<BaseData> baseData) {
    if (!baseData) {
        if (Logx::isActive()) Logx::error("UICarDataBase: no data");
        return;
    }
    // Comes before the row checks because it gives m_active its value, and because on a reused
    // card it shows again the parts that an earlier missing row had hidden.
    setActive(baseData->active);
    m_data = std::move(baseData);
    // Forgets the previous car, so that a reused card whose rows are missing does not keep the old
    // car's identity.
    m_carUuid.clear();
    m_carId = 0;
    m_isMissingRow = false;
    // The card item's id goes before the car's. With neither, the id is 0, which has no item row
    // and ends in the branch for missing rows.
    const int32_t itemId = m_data->localItem ? m_data->localItem->id() : m_data->localCar ? m_data->localCar->id() : 0;
    const ItemRow* row = item_rows::item(itemId);
    const CarRow* car = item_rows::carOfItem(row);
    const CarExpRow* exp = car ? item_rows::carExp(car, m_data->localCar ? m_data->localCar->grade() : 0) : nullptr;
    // A missing experience row is accepted only at the highest grade: a car at grade 6 of 6 passes
    // without one, a car at 3 of 6 counts as missing. Without an owned car the row for grade 0 is
    // needed.
    const bool isMaxGrade = car && m_data->localCar && m_data->localCar->grade() == car->maxGrade();
    if (!row || !car || (!exp && !isMaxGrade)) {
        // The template as it is, without the parts the data would have filled, and no action.
        if (Logx::isActive()) {
            Logx::error("Failed show car card of item {0}: missing {1} row", itemId, !row ? "item" : !car ? "car" : "car experience");
        }
        m_isMissingRow = true;
        m_buyCountObject.setActive(false);
        if (UICarGrade* grade = m_carGrade.get()) grade->gameObject()->setActive(false);
        if (UICarCardNumber* number = m_carCardNumber.get()) number->gameObject()->setActive(false);
        m_lock.setActive(false);
        // Names the base version on purpose, so the background and marks that UICarData would set
        // are left alone.
        UICarDataBase::setItemStatus(eItemStatus::None);
        return;
    }
    initialize(*m_data, row, car);
}

void UICarDataBase::initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow) {
    m_carId = carRow->id();
    const LocalCar* car = baseData.localCar.get();
    int32_t grade = 0;
    int32_t nameId = itemRow->nameId();
    // An owned car replaces the item's name and the grade of 0 with its own, and its uuid marks
    // the card as owned for the later steps.
    if (car) {
        m_carUuid = car->uuid();
        grade = car->grade();
        nameId = car->nameId();
    }
    setCardName(nameId, m_carId);
    setCarType(carRow->carType());
    // The stars come before the status at the end, because initialising them clears the blink that
    // the status may start. isMaxGrade changes just the stars; the card number below keeps the
    // real grade.
    if (m_active->isGrade) setCarGrade(m_active->isMaxGrade ? carRow->maxGrade() : grade, carRow->maxGrade());
    setCarIcon(itemRow->spriteId());
    if (m_active->isBuyCount) setBuyCounts(baseData.buyCounts);
    // setActive may already have shown the lock; this hides it again when the user's level is high
    // enough.
    if (m_lock.object.get() && m_active->isLock) setLock(baseData.userLevel, itemRow->cardPackUnlockUserLevel());
    eItemStatus status = eItemStatus::None;
    // When a buy animation is to follow, the card shows the count from before the purchase and no
    // status. playBuyAnimation then counts up and sets the real status.
    if (baseData.isBuyAnimation) {
        setCarCardNumber(countBeforeBuy(), grade, carRow);
    } else {
        setCarCardNumber(baseData.localItem.get(), grade, carRow);
        status = getItemStatus(baseData.localItem.get(), car, carRow, baseData.localItems.get());
    }
    setItemStatus(status);
}

// With 12 cards held after buying 5 this gives 7. With 3 held after buying 5 it gives 0 and not
// -2.
int64_t UICarDataBase::countBeforeBuy() const {
    if (!m_data || !m_data->localItem) return 0;
    // Cards turned into tokens can leave fewer than were bought.
    return std::max<int64_t>(0, m_data->localItem->count() - m_data->buyCounts.min);
}

eItemStatus UICarDataBase::getItemStatus(const KorvaneHelper::LocalItem* localItem, const LocalCar* localCar, const CarRow* carRow,
                                         const ItemDB::Items* localItems) const {
    // A card that does not show its number gets no status either, and so no arrow and no blinking
    // star.
    if (!m_active->isCarCardNumber || !carRow) return eItemStatus::None;
    bool isEnableUpgrade = false;
    bool isEnableEquip = false;
    // Upgrading and equipping are checked only with both an owned car and the item list; otherwise
    // both stay false. parts is passed because the call takes it, and its value is not used
    // afterwards.
    if (localCar && localItems) {
        eParts parts = eParts::Engine;
        isEnableUpgrade = localCar->isEnableUpgrade(*localItems, false, parts);
        isEnableEquip = localCar->isEnableEquipSpecialParts(*localItems);
    }
    return GameHelper::getItemStatus(localItem ? localItem->count() : 0, localCar ? localCar->grade() : 0, carRow, isEnableUpgrade, isEnableEquip);
}

void UICarDataBase::setItemStatus(eItemStatus itemStatus) {
    m_itemStatus = itemStatus;
    if (UIItemStatusArrow* arrow = m_itemStatusArrow.get()) arrow->setStatus(itemStatus);
    // The star blinks only for an owned car; without a uuid the flag reaches just the arrow.
    if (hasFlag(itemStatus, eItemStatus::EnableLevelUp) && !m_carUuid.empty()) {
        if (UICarGrade* grade = m_carGrade.get()) grade->setEnableLevelUp();
    }
}

void UICarDataBase::setEnableItemStatus(eItemStatus itemStatus, bool isEnable) {
    const auto bits = static_cast<int32_t>(itemStatus);
    const auto current = static_cast<int32_t>(m_itemStatus);
    // Changes the given bits and keeps the rest: from 5, enabling 2 gives 7 and disabling 4 gives
    // 1. The result goes through setItemStatus so that the widgets follow.
    setItemStatus(static_cast<eItemStatus>(isEnable ? current | bits : current & ~bits));
}

void UICarDataBase::setActive(std::shared_ptr<BaseActive> baseActive) {
    // Without switches the defaults are used, so m_active is set after this call and the later
    // steps can read it unchecked.
    m_active = baseActive ? std::move(baseActive) : std::make_shared<BaseActive>();
    m_buyCountObject.setActive(m_active->isBuyCount);
    if (UICarGrade* grade = m_carGrade.get()) grade->gameObject()->setActive(m_active->isGrade);
    if (UICarCardNumber* number = m_carCardNumber.get()) number->gameObject()->setActive(m_active->isCarCardNumber);
    m_lock.setActive(m_active->isLock);
}

void UICarDataBase::onClick() {
    if (m_isMissingRow || !m_data) return;
    const int32_t itemId = m_data->localItem ? m_data->localItem->id() : 0;
    using eType = UICarAssembleLevelUpWindowData::eType;
    // Assembling goes before levelling up when both flags are set. The item id is 0 if the card
    // was made from a car alone.
    if (hasFlag(m_itemStatus, eItemStatus::EnableAssemble) || hasFlag(m_itemStatus, eItemStatus::EnableLevelUp)) {
        const eType type = hasFlag(m_itemStatus, eItemStatus::EnableAssemble) ? eType::Assemble : eType::LevelUp;
        if (GameUIHelper* ui = GameUIHelper::getInstance()) ui->openCarAssembleLevelUpWindow(type, itemId, m_carUuid, nullptr);
        return;
    }
    if (hasFlag(m_itemStatus, eItemStatus::EnableUpgrade) || !m_carUuid.empty()) {
        GameMsgHelper* messages = GameMsgHelper::getInstance();
        if (!messages) return;
        // The car is selected before the change to its info screen is queued. Both have no delay,
        // so the order of adding matters.
        messages->add(std::make_unique<SelectLobbyCarMsg>(m_carUuid), 0.0f);
        messages->add(std::make_unique<SetLobbyStateMsg>(eLobbyState::CarInfo, KorvaneHelper::Args{true, m_carId}), 0.0f);
    }
}

void UICarDataBase::refreshEnableUpgradeCarCallback(const KorvaneHelper::Args*) {
    if (m_carUuid.empty() || m_isMissingRow) return;
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    const engine::Ref<UICarDataBase> self(this);
    // The answer may come after the card is gone, hence the Ref. It changes just the upgrade flag
    // and leaves the others as they are.
    server->requestIsEnableUpgradeCar(m_carUuid, [self](bool isEnable, eParts) {
        if (UICarDataBase* card = self.get()) card->setEnableItemStatus(eItemStatus::EnableUpgrade, isEnable);
    });
}

void UICarDataBase::refreshEnableLevelUpCar() {
    if (m_carUuid.empty() || m_isMissingRow) return;
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    auto c2s = std::make_shared<C2S_IsEnableLevelUpCar>();
    c2s->m_carUuid = m_carUuid;
    const engine::Ref<UICarDataBase> self(this);
    server->request<S2C_IsEnableLevelUpCar>(c2s, [self](std::shared_ptr<S2C_IsEnableLevelUpCar> s2c) {
        UICarDataBase* card = self.get();
        // A failed or empty reply keeps the status as it was.
        if (card && s2c && s2c->isSuccess()) card->setEnableItemStatus(eItemStatus::EnableLevelUp, s2c->m_isEnable);
    });
}

void UICarDataBase::playBuyAnimation() {
    if (m_isMissingRow || !m_data) return;
    // Stops a count that is still running, so that two routines do not write the same number.
    if (m_coBuyAnimation.isRunning()) stopRoutine(m_coBuyAnimation);
    m_coBuyAnimation = {};
    const CarRow* car = carRow();
    const int32_t grade = m_data->localCar ? m_data->localCar->grade() : 0;
    const CarExpRow* exp = item_rows::carExp(car, grade);
    if (!exp || !gameObject()->activeInHierarchy()) {
        // Nothing to count against (logged), or no routine can run: the final state at once.
        if (!exp && Logx::isActive()) Logx::error("Failed play buy animation of car {0}: no experience row for grade {1}", m_carId, grade);
        setCarCardNumber(m_data->localItem.get(), grade, car);
        setItemStatus(getItemStatus(m_data->localItem.get(), m_data->localCar.get(), car, m_data->localItems.get()));
        return;
    }
    m_coBuyAnimation = startRoutine(coBuyAnimation());
}

engine::Routine UICarDataBase::coBuyAnimation() {
    const CarRow* car = carRow();
    const int32_t grade = m_data->localCar ? m_data->localCar->grade() : 0;
    // Reads the experience row unchecked, because playBuyAnimation has made sure that it exists.
    // The routine should be started only from there.
    const int64_t maxExp = item_rows::carExp(car, grade)->maxExp();
    const int32_t maxGrade = car->maxGrade();
    const int64_t to = m_data->localItem ? m_data->localItem->count() : 0;
    const engine::Ref<UICarCardNumber> number = m_carCardNumber;
    co_await KorvaneHelper::CoroutineHelper::coChangeValue(
        static_cast<float>(countBeforeBuy()), static_cast<float>(to), KorvaneHelper::CoroutineHelper::ChangeType::speedType(kBuyAnimationSpeed, false),
        [number, maxExp, grade, maxGrade](float value, bool) {
            // The value moves in fractions and is cut to whole cards: 7.9 still shows 7, so a card
            // is counted only once it is fully reached.
            if (UICarCardNumber* n = number.get()) n->set(static_cast<int64_t>(std::trunc(value)), maxExp, grade, maxGrade);
        });
    co_await engine::wait::seconds(kBuyAnimationEndWait);
    // The status is worked out only now, after the short wait, so the arrow and the blinking star
    // appear when the counting is over.
    setItemStatus(getItemStatus(m_data->localItem.get(), m_data->localCar.get(), car, m_data->localItems.get()));
    m_coBuyAnimation = {};
}

const ItemRow* UICarDataBase::itemRow() const {
    if (!m_data) return nullptr;
    // Must pick the id in the same way as initialize; otherwise the animation would count with
    // other rows than the card shows.
    const int32_t itemId = m_data->localItem ? m_data->localItem->id() : m_data->localCar ? m_data->localCar->id() : 0;
    return item_rows::item(itemId);
}

const CarRow* UICarDataBase::carRow() const { return item_rows::carOfItem(itemRow()); }

void UICarDataBase::setCardName(int32_t nameId, int32_t carId) {
    engine::Text* name = m_carName.get();
    if (!name) return;
    std::string text = StringHelper::get(nameId);
    if (DebugSettings::instance().isDebug()) text += "(" + std::to_string(carId) + ")";
    name->setText(text);
}

void UICarDataBase::setCarType(eCar carType) { item_sprites::set(m_carType.get(), GameResourceHelper::getCarTypeSpriteId(carType), false); }

void UICarDataBase::setCarGrade(int32_t grade, int32_t maxGrade) {
    if (UICarGrade* stars = m_carGrade.get()) stars->initialize(grade, maxGrade);
}

void UICarDataBase::setCarIcon(int32_t spriteId) { item_sprites::set(m_carIcon.get(), spriteId, false); }

void UICarDataBase::setBuyCounts(const KorvaneHelper::iMinMax& buyCounts) { m_buyCountObject.setText(StringHelper::toX(buyCounts)); }

void UICarDataBase::setLock(int32_t userLevel, int32_t unlockLevel) {
    // With an unlock level of 5, a user at level 4 sees the lock with that level, and a user at
    // level 5 sees none.
    const bool isLock = userLevel < unlockLevel;
    m_lock.setActive(isLock);
    if (isLock) m_lock.setText(StringHelper::toLevel(unlockLevel));
}

void UICarDataBase::setCarCardNumber(const KorvaneHelper::LocalItem* localItem, int32_t carGrade, const CarRow* carRow) {
    if (UICarCardNumber* number = m_carCardNumber.get()) number->set(localItem, carGrade, carRow);
}

void UICarDataBase::setCarCardNumber(int64_t itemCount, int32_t carGrade, const CarRow* carRow) {
    if (UICarCardNumber* number = m_carCardNumber.get()) number->set(itemCount, carGrade, carRow);
}

void UICarDataBase::setBg(int32_t spriteId) { item_sprites::set(m_bg.get(), spriteId, false); }

// ---------------------------------------------------------------- shop and reward card

void UICarCardData::initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow) {
    UICarDataBase::initialize(baseData, itemRow, carRow);
    item_sprites::set(m_bg.get(), GameResourceHelper::getCarGradeBgId(itemRow->grade()), false);
    if (m_new.get()) {
        // Data of the plain base type carries no such flag and counts as not new.
        const auto* data = dynamic_cast<const Data*>(&baseData);
        setNew(data && data->isNew);
    }
}

void UICarCardData::setActive(std::shared_ptr<BaseActive> baseActive) {
    UICarDataBase::setActive(std::move(baseActive));
    // Switches of the plain base type, the defaults included, hide the mark. The garage card
    // treats its rank the other way round and shows it then.
    const auto* active = dynamic_cast<const Active*>(m_active.get());
    if (engine::GameObject* mark = m_new.get()) mark->setActive(active && active->isNew);
}

void UICarCardData::setNew(bool isNew) {
    const auto* active = dynamic_cast<const Active*>(m_active.get());
    // The switch goes before the data: a card set not to show the mark keeps it hidden even for a
    // new item.
    if (!active || !active->isNew) return;
    if (engine::GameObject* mark = m_new.get()) mark->setActive(isNew);
}

// ---------------------------------------------------------------- garage card

void UICarData::awake() {
    UICarDataBase::awake();
    if (engine::GameObject* empty = m_empty.get()) {
        if (auto* image = empty->getComponent<engine::Image>()) KorvaneHelper::GraphicHelper::setGrayScale(image, 1.0f);
    }
}

void UICarData::initialize(const BaseData& baseData, const ItemRow* itemRow, const CarRow* carRow) {
    UICarDataBase::initialize(baseData, itemRow, carRow);
    setRank(baseData.localCar.get(), carRow);
    if (engine::GameObject* oil = m_oil.get()) oil->setActive(false);
}

void UICarData::setRank(const LocalCar* localCar, const CarRow* carRow) {
    const auto* active = dynamic_cast<const Active*>(m_active.get());
    if (active && !active->isRank) return;
    // An owned car is ranked as it stands, a car not owned by the default stats of its row;
    // without either the rank is 0.
    const int32_t rank = localCar ? FormulaHelper::calcRank(localCar) : carRow ? FormulaHelper::getRank(carRow->defaultStat()) : 0;
    m_rank.setText(StringHelper::toStr(rank, true));
}

void UICarData::setActive(std::shared_ptr<BaseActive> baseActive) {
    UICarDataBase::setActive(std::move(baseActive));
    const auto* active = dynamic_cast<const Active*>(m_active.get());
    // Shown unless the garage card's own switches turn it off, so plain base switches leave it
    // visible. setRank follows the same rule for the text.
    m_rank.setActive(!active || active->isRank);
}

void UICarData::setItemStatus(eItemStatus itemStatus) {
    UICarDataBase::setItemStatus(itemStatus);
    const bool isAssemble = hasFlag(itemStatus, eItemStatus::EnableAssemble);
    // The background is set on each change and not only for assembling, so it goes back when the
    // flag is cleared.
    setBg(isAssemble ? kShopCarOpenBg : kShopCarBg);
    if (engine::GameObject* mark = m_readyToOpen.get()) mark->setActive(isAssemble);
    if (engine::GameObject* mark = m_readyToLevelUp.get()) mark->setActive(hasFlag(itemStatus, eItemStatus::EnableLevelUp));
    const auto* active = dynamic_cast<const Active*>(m_active.get());
    // Shown only for a car that is neither owned nor ready to assemble. The base initialize fills
    // m_carUuid before it sets the status, so the test sees the current car and not the one shown
    // before.
    if (engine::GameObject* mark = m_empty.get()) mark->setActive(m_carUuid.empty() && !isAssemble && (!active || active->isEmpty));
}
