/*
 * Answers the garage requests on the server side: a handler casts its request to the concrete
 * record, fetches the car, item or user database it needs, looks rows up through the small helpers
 * at the top, and hands one answer to the callback before process returns. Handlers that spend
 * something work in two stages, first the lookups and affordability checks, then the payment and
 * the car changes, so a new check belongs in the first stage. Plain queries mostly answer a
 * default record when something is absent, while the other handlers build an error with errorOf.
 */
#include "server/protocols/CarProtocols.h"

#include "data/CarExpTable.h"
#include "data/CarTable.h"
#include "data/CustomTable.h"
#include "data/ItemTable.h"
#include "data/PartsUpgradeTable.h"
#include "data/SpecialPartsTable.h"

#include "game/Currency.h"
#include "game/Define.h"

#include "foundation/Logx.h"

#include <algorithm>
#include <limits>

using KorvaneHelper::C2S;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;
using KorvaneHelper::S2C;

namespace {

// The part type comes from a request as an enum that can hold any integer, so callers test it
// before car->findParts. Types 1 to 4 pass; 0 and 5 do not.
bool isPartsType(eParts partsType) {
    const auto value = static_cast<int32_t>(partsType);
    return value >= 1 && value <= 4;
}

// Same guard for the grade, with 1 to 5 accepted.
bool isPartsGrade(ePartsGrade grade) {
    const auto value = static_cast<int32_t>(grade);
    return value >= 1 && value <= 5;
}

// Gives null for a missing table, an id of 0 or less, or an id without a row, so callers need one
// null test for all three. existRow is asked before getRow, which is therefore reached only for
// ids the table knows.
template <class R, class T>
const R* rowOf(eTable key, int32_t id) {
    const T* table = GameProtocol::getTable<T>(key);
    return table && id > 0 && table->existRow(id) ? table->getRow(id) : nullptr;
}

const ItemRow* itemRowOf(int32_t id) { return rowOf<ItemRow, ItemTable>(eTable::Item, id); }
const CarRow* carRowOf(int32_t id) { return rowOf<CarRow, CarTable>(eTable::Car, id); }

// The car row whose card is that item; none without a message.
const CarRow* carRowOfCard(int32_t cardItemId) {
    // The car table is keyed by car id, so finding a car by its card id takes a search with a
    // predicate instead of rowOf.
    const CarTable* cars = GameProtocol::getTable<CarTable>(eTable::Car);
    return cars ? cars->findRowLinq([&](const CarRow& r) { return r.carCardId() == cardItemId; }) : nullptr;
}

// Keyed by the pair of exp group and grade, which is why it does not go through rowOf. Grade 0 is
// the row ProtocolAssembleCar reads; ProtocolLevelUpCar reads the row of the car's current grade.
const CarExpRow* carExpRowOf(int32_t groupId, int32_t grade) {
    const CarExpTable* exps = GameProtocol::getTable<CarExpTable>(eTable::CarExp);
    return exps ? exps->findRow(groupId, grade) : nullptr;
}

// Whether the inventory holds `value` of the currency (an amount of 0 or less always is).
bool canPay(const ItemDB& itemDB, eCurrency currency, int64_t value) {
    return value <= 0 || itemDB.items().getCount(Define::getCurrencyType(currency)) >= value;
}

// Takes the amount; answers the currency item (none for a currency without an item).
std::shared_ptr<LocalItem> pay(ItemDB& itemDB, eCurrency currency, int64_t value) {
    // A price of 0 or less takes nothing, matching canPay, which lets such a price through. The
    // item is looked up after the use, so the answer carries the record as it stands once the
    // payment is made.
    if (value > 0) itemDB.items().use(Define::getCurrencyType(currency), value);
    return itemDB.items().find(Define::getCurrencyType(currency));
}

// The error keeps the answer type S of the protocol, so the caller receives the record type it
// expects for failures as well as successes.
template <class S>
std::shared_ptr<S> errorOf(eProtocolError error) {
    return S2C::createError<S>(error);
}
}  // namespace

void ProtocolGetCurrentCar::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetCurrentCar>();
    // Without a car database m_car stays null and the answer still counts as a plain one, not an
    // error.
    if (auto carDB = getDB<CarDB>(eDB::Car)) s2c->m_car = carDB->getCurrentCar();
    callback(s2c);
}

void ProtocolSetCurrentCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_SetCurrentCar>(c2s);
    if (auto carDB = getDB<CarDB>(eDB::Car)) carDB->currentCarUuid(request->m_carUuid);
    callback(std::make_shared<S2C_SetCurrentCar>());
}

void ProtocolGetCars::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetCars>();
    if (auto carDB = getDB<CarDB>(eDB::Car)) {
        s2c->m_currentCarUuid = carDB->currentCarUuid();
        // The aliasing shared_ptr points at the collection inside the database but shares
        // ownership of the database, so the list stays valid for as long as the answer is held. It
        // is the live collection, not a snapshot.
        s2c->m_cars = std::shared_ptr<CarDB::Cars>(carDB, &carDB->cars());
    }
    callback(s2c);
}

void ProtocolGetCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetCar>(c2s);
    auto s2c = std::make_shared<S2C_GetCar>();
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!carDB) return callback(s2c);
    // A non-empty uuid wins over the item id. If that uuid matches no car, the item id is not
    // tried and m_localCar stays whatever find gave.
    if (!request->m_carUuid.empty()) {
        s2c->m_localCar = carDB->cars().find(request->m_carUuid);
    } else if (itemRowOf(request->m_itemId)) {
        // Two steps lead from the card to the car: the card's item id gives the car row, and the
        // row's id finds the owned car.
        if (const CarRow* carRow = carRowOfCard(request->m_itemId)) s2c->m_localCar = carDB->cars().find(carRow->id());
    }
    callback(s2c);
}

void ProtocolGetParts::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetParts>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    // Unlike the other lookups here, a missing car or part is answered with an error instead of an
    // empty record.
    if (!car) return callback(errorOf<S2C_GetParts>(eProtocolError::FailedFindCar));
    LocalCarParts* parts = isPartsType(request->m_partsType) ? car->findParts(request->m_partsType) : nullptr;
    if (!parts) return callback(errorOf<S2C_GetParts>(eProtocolError::FailedFindRow));
    auto s2c = std::make_shared<S2C_GetParts>();
    // The part lives inside the car, so the pointer shares the car's ownership; a separately
    // owning pointer would try to delete memory that belongs to the car.
    s2c->m_parts = std::shared_ptr<LocalCarParts>(car, parts);
    callback(s2c);
}

// Raises one part of a car by one level, paying materials and a currency. The upgrade row is
// chosen by part type, the car row's maximum grade and the part's present level, so it describes
// the step away from that level.
void ProtocolUpgradeParts::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_UpgradeParts;
    auto request = requestAs<C2S_UpgradeParts>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (!car || !itemDB) return callback(errorOf<S>(eProtocolError::FailedFindCar));
    const eParts partsType = request->m_partsType;
    LocalCarParts* parts = isPartsType(partsType) ? car->findParts(partsType) : nullptr;
    const CarRow* carRow = carRowOf(car->id());
    const PartsUpgradeTable* upgrades = getTable<PartsUpgradeTable>(eTable::PartsUpgrade);
    if (!parts || !carRow || !upgrades) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // The limit is asked for with the car's current grade as well as its maximum grade, and it is
    // tested before the row lookup so that a finished part gets its own error instead of
    // FailedFindRow.
    if (parts->isMaxLevel(upgrades, car->maxGrade(), car->grade())) {
        return callback(errorOf<S>(eProtocolError::CantAnymoreUpgradeParts));
    }
    const PartsUpgradeRow* upgrade = upgrades->findRow(partsType, carRow->maxGrade(), parts->level());
    if (!upgrade) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // The materials are all checked before any is used. Spending in this loop would lose the first
    // material whenever a later one was short.
    for (const KorvaneHelper::IdCount& material : upgrade->getMaterialEnumerator()) {
        if (itemDB->items().getCount(material.id) < material.count) return callback(errorOf<S>(eProtocolError::NotEnoughItem));
    }
    if (!canPay(*itemDB, upgrade->upgradePriceType(), upgrade->upgradePriceValue())) {
        // The error follows the currency of the row, so the player is told which one is short.
        return callback(errorOf<S>(getNotEnoughCurrencyError(upgrade->upgradePriceType())));
    }

    // From here on nothing answers an error; the materials, the currency and the part change
    // together.
    for (const KorvaneHelper::IdCount& material : upgrade->getMaterialEnumerator()) {
        if (material.count > 0) itemDB->items().use(material.id, material.count);
    }
    auto s2c = std::make_shared<S>();
    s2c->m_currencyItem = pay(*itemDB, upgrade->upgradePriceType(), upgrade->upgradePriceValue());
    // The level goes up before the stat is calculated, so the stat belongs to the level just
    // reached. A part at level 3 pays by the row of level 3, becomes level 4, and gets the stat
    // for level 4.
    parts->level(parts->level() + 1);
    const float stat = carRow->calcUpgradeStat(partsType, carRow->maxGrade(), parts->level());
    // The stat is a gain added to what the part already has: 2.0 with a gain of 0.5 becomes 2.5.
    parts->additionalStat(parts->additionalStat() + stat);
    if (Logx::isActive()) {
        Logx::trace("Upgrade Parts {0}, MaxGrade {1}, Level {2}, Stat {3}, additionalStat {4}", static_cast<int32_t>(partsType),
                    car->maxGrade(), parts->level(), stat, parts->additionalStat());
    }
    addDailyAchivementMissionValue(nullptr, eMission::UpgardeParts, 1.0f);
    s2c->m_localCar = car;
    callback(s2c);
}

// Equips one special part of a grade on a car part, using up one matching item and the equip
// price. The checks run from the car, through the slot and its unlock level, to the item and the
// currency.
void ProtocolEquipSpecialParts::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_EquipSpecialParts;
    auto request = requestAs<C2S_EquipSpecialParts>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (!car || !itemDB) return callback(errorOf<S>(eProtocolError::FailedFindCar));
    const CarRow* carRow = carRowOf(car->id());
    if (!carRow) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    const eParts partsType = request->m_partsType;
    LocalCarParts* parts = isPartsType(partsType) ? car->findParts(partsType) : nullptr;
    const PartsUpgradeTable* upgrades = getTable<PartsUpgradeTable>(eTable::PartsUpgrade);
    if (!parts || !upgrades || !isPartsGrade(request->m_partsGrade)) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // The number of slots depends on the part type and the car's maximum grade. With 3 slots, the
    // indexes 0 to 2 are accepted and 3 is refused.
    const int32_t slotCount = upgrades->findSpecialPartsMaxSlotNum(partsType, carRow->maxGrade());
    if (request->m_slotIndex < 0 || request->m_slotIndex >= slotCount) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // The request counts slots from 0 and the table counts them from 1, hence the added one: index
    // 0 asks for the unlock level of slot 1. A part exactly at the unlock level may equip.
    const int32_t unlockLevel = upgrades->findSpecialPartsUnlockLevel(partsType, carRow->maxGrade(), request->m_slotIndex + 1);
    if (parts->level() < unlockLevel) return callback(errorOf<S>(eProtocolError::NotYetEquipSpecialParts));
    LocalCarSpecialParts* special = parts->findSpecialParts(request->m_partsGrade);
    if (!special) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    if (special->isMaxEquip()) return callback(errorOf<S>(eProtocolError::CantAnymoreEquipSpecialParts));
    const SpecialPartsTable* specials = getTable<SpecialPartsTable>(eTable::SpecialParts);
    const SpecialPartsRow* specialRow = specials ? specials->findRow(partsType, request->m_partsGrade) : nullptr;
    // The id of the special parts row is also the id of the item to spend, so the row must have a
    // counterpart in the item table.
    const ItemRow* specialItemRow = specialRow ? itemRowOf(specialRow->id()) : nullptr;
    if (!specialItemRow) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    if (itemDB->items().getCount(specialItemRow->id()) < 1) return callback(errorOf<S>(eProtocolError::NotEnoughItem));
    if (!canPay(*itemDB, specialRow->equipPriceType(), specialRow->equipPriceValue())) {
        return callback(errorOf<S>(getNotEnoughCurrencyError(specialRow->equipPriceType())));
    }

    // The slot index has only decided whether the request is allowed. The equip itself is counted
    // on the record of the requested grade.
    special->equip(1);
    auto s2c = std::make_shared<S>();
    s2c->m_currencyItem = pay(*itemDB, specialRow->equipPriceType(), specialRow->equipPriceValue());
    s2c->m_specialPartsItem = itemDB->items().use(specialItemRow->id(), 1);
    const float stat = specialRow->upgradeStatValue();
    parts->additionalStat(parts->additionalStat() + stat);
    if (Logx::isActive()) {
        Logx::trace("EquipSpecial {0}, Grade {1}, Stat {2}, additionalStat {3}", static_cast<int32_t>(partsType),
                    static_cast<int32_t>(request->m_partsGrade), stat, parts->additionalStat());
    }
    addDailyAchivementMissionValue(nullptr, eMission::EquipSpecialParts, 1.0f);
    // Both records sit inside the car, so these pointers share its ownership and keep the whole
    // car alive.
    s2c->m_specialParts = std::shared_ptr<LocalCarSpecialParts>(car, special);
    s2c->m_parts = std::shared_ptr<LocalCarParts>(car, parts);
    s2c->m_localCar = car;
    callback(s2c);
}

// Raises the car by one grade for a number of its own cards, and gives the user experience. The
// exp row of the current grade holds the card count, the stat to raise and the user experience.
void ProtocolLevelUpCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_LevelUpCar;
    auto request = requestAs<C2S_LevelUpCar>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto userDB = getDB<UserDB>(eDB::User);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (!car || !itemDB || !userDB) return callback(errorOf<S>(eProtocolError::FailedFindCar));
    if (car->grade() == car->maxGrade()) return callback(errorOf<S>(eProtocolError::DontAnyMoreLevelUpCar));
    const CarRow* carRow = carRowOf(car->id());
    const ItemRow* cardRow = carRow ? itemRowOf(carRow->carCardId()) : nullptr;
    const CarExpRow* expRow = carRow ? carExpRowOf(carRow->carExpGroupId(), car->grade()) : nullptr;
    // The part that the row wants to improve is looked up here as well, so a missing one is
    // reported before the cards are spent.
    if (!cardRow || !expRow || !car->findParts(expRow->upgradeStatsType())) {
        return callback(errorOf<S>(eProtocolError::FailedFindRow));
    }
    // Holding exactly the needed number is enough: with a need of 20, 20 cards pass and 19 fail.
    if (itemDB->items().getCount(cardRow->id()) < expRow->maxExp()) return callback(errorOf<S>(eProtocolError::NotEnoughItem));

    if (expRow->maxExp() > 0) itemDB->items().use(cardRow->id(), expRow->maxExp());
    car->upgrade(expRow->upgradeStatsType(), expRow->upgradeStatsValue());
    addDailyAchivementMissionValue(nullptr, eMission::LevelUpCar, 1.0f);
    auto s2c = std::make_shared<S>();
    // Must stay ahead of addUserExp, because the answer reports the level and experience from
    // before the reward.
    s2c->m_oldUserLevelExp = userDB->levelExp().clone();
    bool isLevelUp = false;
    addUserExp(expRow->getUserExp(), isLevelUp);
    s2c->m_localCar = car;
    s2c->m_getUserExp = expRow->getUserExp();
    callback(s2c);
}

// Turns a car's cards into the car itself, once per car id. The card leads to the car row, and the
// exp row of grade 0 gives the number of cards and the user experience.
void ProtocolAssembleCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_AssembleCar;
    auto request = requestAs<C2S_AssembleCar>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto userDB = getDB<UserDB>(eDB::User);
    if (!carDB || !itemDB || !userDB) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    const ItemRow* cardRow = itemRowOf(request->m_itemId);
    const CarRow* carRow = cardRow ? carRowOfCard(cardRow->id()) : nullptr;
    // The car's own id must exist in the item table too, not just the card's.
    if (!carRow || !itemRowOf(carRow->id())) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    // A second copy is refused before any card is counted or used.
    if (carDB->cars().find(carRow->id())) return callback(errorOf<S>(eProtocolError::AlreadyExistCar));
    const CarExpRow* expRow = carExpRowOf(carRow->carExpGroupId(), 0);
    if (!expRow) return callback(errorOf<S>(eProtocolError::FailedFindRow));
    auto card = itemDB->items().find(cardRow->id());
    // Without a card record the answer is NotEnoughItem, even if the row needs 0 cards.
    if (!card || card->count() < expRow->maxExp()) return callback(errorOf<S>(eProtocolError::NotEnoughItem));

    if (expRow->maxExp() > 0) itemDB->items().use(cardRow->id(), expRow->maxExp());
    addDailyAchivementMissionValue(nullptr, eMission::AssembleCar, 1.0f);
    auto s2c = std::make_shared<S>();
    s2c->m_localCar = createLocalCar(*carDB, carRow->id());
    s2c->m_oldUserLevelExp = userDB->levelExp().clone();
    bool isLevelUp = false;
    addUserExp(expRow->getUserExp(), isLevelUp);
    s2c->m_localItem = card;
    s2c->m_getUserExp = expRow->getUserExp();
    callback(s2c);
}

// Puts owned customisations on a car. Ownership of all ids is checked first, then all rows are
// collected, and only then is anything set, so one bad id at the end leaves the car's look
// unchanged.
void ProtocolApplyCustom::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_ApplyCustom;
    auto request = requestAs<C2S_ApplyCustom>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (!car) return callback(errorOf<S>(eProtocolError::FailedFindCar));
    LocalCarCustom& custom = car->custom();
    for (int32_t id : request->m_customRowIds) {
        if (!custom.isOwn(id)) return callback(errorOf<S>(eProtocolError::NotOwnCustom));
    }
    std::vector<const CustomRow*> rows;
    for (int32_t id : request->m_customRowIds) {
        const CustomRow* row = rowOf<CustomRow, CustomTable>(eTable::Custom, id);
        if (!row) return callback(errorOf<S>(eProtocolError::FailedFindRow));
        rows.push_back(row);
    }
    // The ids are applied in request order, so with two paints in the list the later one is set
    // last. Types outside the three listed cases have no setId call.
    for (const CustomRow* row : rows) {
        switch (row->customType()) {
            case eCustom::Paint:
            case eCustom::Wheel:
            case eCustom::Body: custom.setId(row->customType(), row->id()); break;
            default: break;
        }
        custom.addOwn(row->id());
    }
    auto s2c = std::make_shared<S>();
    s2c->m_custom = std::shared_ptr<LocalCarCustom>(car, &custom);
    callback(s2c);
}

// Buys the customisations the car does not own yet, adding up one total for each of two
// currencies. An empty list, or one with owned ids only, succeeds without a payment.
void ProtocolBuyCustom::process(std::shared_ptr<C2S> c2s, Callback callback) {
    using S = S2C_BuyCustom;
    auto request = requestAs<C2S_BuyCustom>(c2s);
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (!car || !itemDB) return callback(errorOf<S>(eProtocolError::FailedFindCar));
    LocalCarCustom& custom = car->custom();
    std::vector<int32_t> newIds;
    int64_t gold = 0;
    int64_t cash = 0;
    for (int32_t id : request->m_customRowIds) {
        // The search in newIds keeps a repeated id from being charged twice: for 5, 5, 7 with 7
        // already owned, only one 5 is paid for.
        if (custom.isOwn(id) || std::find(newIds.begin(), newIds.end(), id) != newIds.end()) continue;
        const CustomRow* row = rowOf<CustomRow, CustomTable>(eTable::Custom, id);
        if (!row) return callback(errorOf<S>(eProtocolError::FailedFindRow));
        newIds.push_back(id);
        if (row->buyType() == eCurrency::Gold) gold += row->buyValue();
        if (row->buyType() == eCurrency::Cash) cash += row->buyValue();
    }
    // Both totals are checked before either is paid; otherwise the gold could be gone when the
    // cash turns out to be short.
    if (gold >= 1 && !canPay(*itemDB, eCurrency::Gold, gold)) return callback(errorOf<S>(eProtocolError::NotEnoughGold));
    if (cash >= 1 && !canPay(*itemDB, eCurrency::Cash, cash)) return callback(errorOf<S>(eProtocolError::NotEnoughCash));

    auto s2c = std::make_shared<S>();
    // A currency that was not needed leaves its field null in the answer.
    if (gold >= 1) s2c->m_gold = pay(*itemDB, eCurrency::Gold, gold);
    if (cash >= 1) s2c->m_cash = pay(*itemDB, eCurrency::Cash, cash);
    for (int32_t id : newIds) custom.addOwn(id);
    s2c->m_custom = std::shared_ptr<LocalCarCustom>(car, &custom);
    callback(s2c);
}

void ProtocolGetPartsItemStatus::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetPartsItemStatus>(c2s);
    auto s2c = std::make_shared<S2C_GetPartsItemStatus>();
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto carDB = getDB<CarDB>(eDB::Car);
    const ItemRow* row = itemRowOf(request->m_itemId);
    // When the item row or a database is missing, the status keeps its default of None.
    if (row && itemDB && carDB) {
        s2c->m_itemStatus = getPartsItemStatus(static_cast<eParts>(row->subType()), row->id(), *itemDB, *carDB);
    }
    callback(s2c);
}

void ProtocolIsEnableUpgradeCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_IsEnableUpgradeCar>(c2s);
    auto s2c = std::make_shared<S2C_IsEnableUpgradeCar>();
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    if (car && itemDB) {
        eParts partsType = eParts::Turbo;
        s2c->m_isEnable = car->isEnableUpgrade(itemDB->items(), request->m_isCheckPrice, partsType);
        // partsType is passed to isEnableUpgrade to be filled in, and is used only on a positive
        // result; a negative answer goes back to Turbo.
        s2c->m_partsType = s2c->m_isEnable ? partsType : eParts::Turbo;
    }
    callback(s2c);
}

// The maximum grade comes from the exp row here, while the other overload takes it from its
// caller.
bool ProtocolIsEnableLevelUpCar::isEnableLevelUp(int64_t itemCount, int32_t carGrade, const CarRow& carRow) {
    const CarExpRow* expRow = carExpRowOf(carRow.carExpGroupId(), carGrade);
    return expRow && carGrade < expRow->carMaxGrade() && itemCount >= expRow->maxExp();
}

// Compares plain numbers without a table: 10 cards for a need of 10 at grade 2 of 5 give true, and
// grade 5 of 5 gives false whatever the count.
bool ProtocolIsEnableLevelUpCar::isEnableLevelUp(int64_t itemCount, int64_t needCount, int32_t carGrade, int32_t carMaxGrade) {
    return carGrade < carMaxGrade && itemCount >= needCount;
}

void ProtocolIsEnableLevelUpCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_IsEnableLevelUpCar>(c2s);
    auto s2c = std::make_shared<S2C_IsEnableLevelUpCar>();
    auto carDB = getDB<CarDB>(eDB::Car);
    auto itemDB = getDB<ItemDB>(eDB::Item);
    auto car = carDB ? carDB->cars().find(request->m_carUuid) : nullptr;
    const CarRow* carRow = car ? carRowOf(car->id()) : nullptr;
    auto card = carRow && itemDB ? itemDB->items().find(carRow->carCardId()) : nullptr;
    // Without a card record the flag stays false, even for a need of 0. The maximum grade used is
    // the car's own, not the row's.
    if (card) {
        const CarExpRow* expRow = carExpRowOf(carRow->carExpGroupId(), car->grade());
        s2c->m_isEnable = expRow && isEnableLevelUp(card->count(), expRow->maxExp(), car->grade(), car->maxGrade());
    }
    callback(s2c);
}
