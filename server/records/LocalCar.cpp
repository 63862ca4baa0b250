/*
 * Holds a car as an inventory item with four parts, oil and custom data, and answers whether its
 * parts can be upgraded or fitted with special parts. The create functions build it from table
 * rows for a player, an AI battle or a car not yet owned. Each part keeps a default stat from the
 * table apart from the additional stat gained by upgrades, so one can be refreshed without losing
 * the other. The check methods look rows up by id on each call and only read the item list: they
 * spend nothing.
 */
#include "server/records/LocalCar.h"

#include "server/records/RecordTables.h"

#include "game/Define.h"
#include "game/GameHelper.h"

#include "foundation/Logx.h"

using KorvaneHelper::ItemDurability;
using KorvaneHelper::ItemGrade;
using KorvaneHelper::ItemLevel;
using KorvaneHelper::LocalItem;
using KorvaneHelper::Logx;

namespace {

// This order becomes the order of m_parts, and so decides which part isEnableUpgrade() reports
// first when several qualify.
constexpr eParts kPartsTypes[] = {eParts::Engine, eParts::Turbo, eParts::Tire, eParts::Nitro};

}  // namespace

LocalCar::LocalCar(int32_t id, Type type, ItemLevel level, ItemGrade grade)
    : LocalItem(id, type, 1, level, ItemDurability(0), grade) {}

// The part shared by both create functions. The car starts with a full tank, and the custom data
// is cloned rather than shared with the table row.
void LocalCar::setFromRow(const CarRow& carRow, int32_t nameId) {
    m_nameId = nameId;
    m_maxGrade = carRow.maxGrade();
    m_oil = carRow.maxOilCount();
    m_maxOil = carRow.maxOilCount();
    m_custom = carRow.custom().clone();
}

std::shared_ptr<LocalCar> LocalCar::create(const CarRow& carRow, int32_t nameId) {
    auto car = std::make_shared<LocalCar>(carRow.id(), Type(eItem::Car, static_cast<int32_t>(carRow.carType())),
                                          ItemLevel(1), ItemGrade(1));
    car->setFromRow(carRow, nameId);
    car->m_carType = eLocalCar::Player;
    car->createDefaultParts(carRow);
    return car;
}

// Unlike a player's car, the grade and the part levels come from the battle row, and the caller
// chooses the car type.
std::shared_ptr<LocalCar> LocalCar::create(const AIBattleRow& aiBattleRow, const CarRow& carRow, const ItemRow& itemRow,
                                           eLocalCar carType) {
    auto car = std::make_shared<LocalCar>(carRow.id(), Type(eItem::Car, static_cast<int32_t>(carRow.carType())),
                                          ItemLevel(1), ItemGrade(aiBattleRow.carGrade()));
    car->setFromRow(carRow, itemRow.nameId());
    car->m_carType = carType;
    car->createDefaultParts(aiBattleRow, carRow);
    return car;
}

// The name comes from the car's card item, so both rows are needed; if either is missing, the log
// says which one and the result is null.
std::shared_ptr<LocalCar> LocalCar::createNotGet(int32_t carId) {
    const CarRow* carRow = record_tables::row<CarTable>(eTable::Car, carId);
    const ItemRow* cardRow = carRow ? record_tables::row<ItemTable>(eTable::Item, carRow->carCardId()) : nullptr;
    if (!carRow || !cardRow) {
        Logx::error("Failed createNotGet(), car {0} has no {1}", carId, carRow ? "card item row" : "car row");
        return nullptr;
    }
    auto car = create(*carRow, cardRow->nameId());
    car->m_isGet = false;
    // Must follow create(), which gives every player car grade 1.
    car->m_grade = 0;
    return car;
}

// Copies field by field on top of what copyItemTo() takes over. A field added to the class needs a
// line here too, or clones will carry its default value.
std::shared_ptr<LocalItem> LocalCar::clone() const {
    auto copy = makeForClone<LocalCar>();
    copyItemTo(*copy);
    copy->m_nameId = m_nameId;
    copy->m_maxGrade = m_maxGrade;
    copy->m_oil = m_oil;
    copy->m_maxOil = m_maxOil;
    copy->m_oilCoolTime = m_oilCoolTime;
    copy->m_carType = m_carType;
    copy->m_isGet = m_isGet;
    copy->m_parts.reserve(m_parts.size());
    for (const LocalCarParts& parts : m_parts) copy->m_parts.push_back(parts.clone());
    copy->m_custom = m_custom.clone();
    return copy;
}

// Clearing first lets this run again without doubling the parts. Parts start at level 1 with no
// additional stat.
void LocalCar::createDefaultParts(const CarRow& carRow) {
    m_parts.clear();
    for (eParts type : kPartsTypes) {
        LocalCarParts parts(type, 1, carRow.defaultStat().getStat(type), 0.0f);
        parts.createSpecialParts(type, carRow.specialPartsEquipId());
        m_parts.push_back(std::move(parts));
    }
}

void LocalCar::createDefaultParts(const AIBattleRow& aiBattleRow, const CarRow& carRow) {
    m_parts.clear();
    for (eParts type : kPartsTypes) {
        const int32_t level = aiBattleRow.getLevel(type);
        float additional = 0.0f;
        // The additional stat is the sum over the steps: level 3 adds the values of steps 1, 2 and
        // 3, and level 0 adds none.
        for (int32_t upgradeLevel = 1; upgradeLevel <= level; ++upgradeLevel) {
            additional += carRow.calcUpgradeStat(type, carRow.maxGrade(), upgradeLevel);
        }
        // The battle row's weight goes into the default stat, so a later setDefaultStats() would
        // replace it with the plain table value.
        LocalCarParts parts(type, level, carRow.defaultStat().getStat(type) + aiBattleRow.getWeightStat(type), additional);
        parts.createSpecialParts(type, carRow.specialPartsEquipId());
        m_parts.push_back(std::move(parts));
    }
}

// Leaves the additional stats alone, so the upgrades a player has made survive the refresh at
// login.
void LocalCar::setDefaultStats(const CarRow& carRow) {
    for (LocalCarParts& parts : m_parts) parts.defaultStat(carRow.defaultStat().getStat(parts.type()));
}

void LocalCar::upgrade(eStat addStatType, const KorvaneHelper::Decimal& addStatValue) {
    // The grade stops at the maximum: with a maximum of 5, a car at 4 goes to 5 and a car at 5
    // stays there.
    m_grade = std::min(m_grade + 1, m_maxGrade);
    LocalCarParts* parts = findParts(addStatType);
    if (!parts) {
        Logx::error("Failed upgrade(), car {0} has no part of stat {1}", m_id, static_cast<int32_t>(addStatType));
        return;
    }
    parts->additionalStat(parts->additionalStat() + addStatValue.toFloat());
}

LocalCarParts* LocalCar::findParts(eParts partsType) {
    for (LocalCarParts& parts : m_parts) {
        if (parts.type() == partsType) return &parts;
    }
    return nullptr;
}

// The cast is only there to share one search loop; that loop changes nothing, and the result is
// const again.
const LocalCarParts* LocalCar::findParts(eParts partsType) const {
    return const_cast<LocalCar*>(this)->findParts(partsType);
}

LocalCarParts* LocalCar::findParts(eStat statType) { return findParts(GameHelper::statToPartsType(statType)); }

const LocalCarParts* LocalCar::findParts(eStat statType) const {
    return findParts(GameHelper::statToPartsType(statType));
}

const CarRow* LocalCar::findCarRow() const { return record_tables::row<CarTable>(eTable::Car, m_id); }

// The row is chosen by part type, part level and the car's maximum grade, not its present grade.
// The callers here take null as a plain no, as the failure is already logged.
const PartsUpgradeRow* LocalCar::findUpgradeRow(const LocalCarParts& parts) const {
    const PartsUpgradeTable* table = record_tables::table<PartsUpgradeTable>(eTable::PartsUpgrade);
    const PartsUpgradeRow* row = table ? table->findRow(parts.type(), m_maxGrade, parts.level()) : nullptr;
    if (!row) {
        Logx::error("Failed car {0} part {1}: no parts upgrade row of max grade {2} and level {3}", m_id,
                    static_cast<int32_t>(parts.type()), m_maxGrade, parts.level());
    }
    return row;
}

// Needs a high enough car grade, a part below its maximum level and every material in full. With
// isCheckPrice false, the currency is left out, so true then doesn't mean the player can pay.
bool LocalCar::isEnableUpgrade(const Items& items, const LocalCarParts& parts, bool isCheckPrice) const {
    const PartsUpgradeRow* row = findUpgradeRow(parts);
    if (!row) return false;
    if (m_grade < row->needCarGrade()) return false;
    const CarRow* carRow = findCarRow();
    if (!carRow) return false;
    if (parts.isMaxLevel(nullptr, carRow->maxGrade(), m_grade)) return false;
    // Holding exactly the price is enough: at a price of 500, 500 passes and 499 fails.
    if (isCheckPrice && items.getCount(Define::getCurrencyType(row->upgradePriceType())) < row->upgradePriceValue()) {
        return false;
    }
    for (const KorvaneHelper::IdCount& material : row->getMaterialEnumerator()) {
        if (items.getCount(material.id) < material.count) return false;
    }
    return true;
}

// partsType is written only when the result is true; on false the caller's value is unchanged.
bool LocalCar::isEnableUpgrade(const Items& items, bool isCheckPrice, eParts& partsType) const {
    for (const LocalCarParts& parts : m_parts) {
        if (isEnableUpgrade(items, parts, isCheckPrice)) {
            partsType = parts.type();
            return true;
        }
    }
    return false;
}

bool LocalCar::isEnableEquipSpecialParts(const Items& localItems) const {
    const CarRow* carRow = findCarRow();
    if (!carRow) return false;
    for (const LocalCarParts& parts : m_parts) {
        if (parts.isEnableEquipSpecialParts(nullptr, carRow, localItems)) return true;
    }
    return false;
}

bool LocalCar::isEnableEquipSpecialParts(eParts partsType, const Items& localItems) const {
    const LocalCarParts* parts = findParts(partsType);
    const CarRow* carRow = parts ? findCarRow() : nullptr;
    return carRow && parts->isEnableEquipSpecialParts(nullptr, carRow, localItems);
}

// True in two cases: the part waits for a higher car grade, or it is at its maximum level. With a
// needed grade of 3, a car at 2 gives true. False also covers a missing part or row, so it doesn't
// prove that an upgrade is possible.
bool LocalCar::isMaxPartsCarGrade(eStat statType) const {
    const LocalCarParts* parts = findParts(statType);
    if (!parts) return false;
    const PartsUpgradeRow* row = findUpgradeRow(*parts);
    if (!row) return false;
    if (m_grade < row->needCarGrade()) return true;
    const CarRow* carRow = findCarRow();
    return carRow && parts->isMaxLevel(nullptr, carRow->maxGrade(), m_grade);
}

// A need of 0 means the item is not a material of this step. With 5 needed, holding 3 gives true
// and holding 5 gives false.
bool LocalCar::isNeedItemForUpgrade(eParts partsType, int32_t itemId, const Items& items) const {
    const LocalCarParts* parts = findParts(partsType);
    const PartsUpgradeRow* row = parts ? findUpgradeRow(*parts) : nullptr;
    if (!row) return false;
    const int32_t need = row->getMaterialCount(itemId);
    return need != 0 && items.getCount(itemId) < need;
}

bool LocalCar::isNeedItemForEquipSpecialParts(eParts partsType, int32_t itemId, const Items& localItems) const {
    const LocalCarParts* parts = findParts(partsType);
    const CarRow* carRow = parts ? findCarRow() : nullptr;
    return carRow && parts->isNeedItemForEquipSpecialParts(itemId, nullptr, carRow, localItems);
}

// Asks only whether the step uses the item, whatever amount the player holds.
bool LocalCar::isUpgradeItem(eParts partsType, int32_t itemId) const {
    const LocalCarParts* parts = findParts(partsType);
    const PartsUpgradeRow* row = parts ? findUpgradeRow(*parts) : nullptr;
    return row && row->isMaterial(itemId);
}

// Clears the cool time along with filling the tank, so no old wait is left on a full car.
void LocalCar::resetOil() {
    m_oilCoolTime = 0;
    m_oil = m_maxOil;
}
