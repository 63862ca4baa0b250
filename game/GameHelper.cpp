/*
 * Turns table rows and plain numbers into answers for the shop, the car cards and the stat
 * displays. Nothing is kept between calls: each function works from its arguments and, where it
 * needs a row, from the shared table helper. The enumeration mappings lean on matching numbers and
 * fall back to a fixed value outside their range. Both the card status and the card counter rest
 * on the same experience row, found by the car's group and grade, so their conditions must stay in
 * step.
 */
#include "game/GameHelper.h"

#include "data/GameTableHelper.h"
#include "data/StringHelper.h"

#include "foundation/Decimal.h"
#include "foundation/Logx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <limits>

using KorvaneHelper::Decimal;
using KorvaneHelper::Logx;

namespace {

// Dereferences the instance unchecked, so the table helper must exist before any function here
// that reads a row is called.
const GameTableHelper& tables() { return *GameTableHelper::instance(); }

// The experience row of the car's group at that grade; none (logged) when there is none.
const CarExpRow* carExpRow(const CarRow& carRow, int32_t grade) {
    const CarExpRow* row = tables().findCarExpRow(carRow.m_carExpGroupId, grade);
    if (!row && Logx::isActive()) {
        Logx::error("Failed find car exp row, car {0} group {1} grade {2}", carRow.m_id, carRow.m_carExpGroupId, grade);
    }
    return row;
}

bool isCarRow(const CarRow* carRow) {
    if (!carRow && Logx::isActive()) Logx::error("car row is null");
    return carRow != nullptr;
}

}  // namespace

// The cast is valid only while these three stats and their parts share numbers; renumbering either
// enumeration means replacing it with explicit pairs. Speed takes the default branch.
eParts GameHelper::statToPartsType(eStat statType) {
    switch (statType) {
        case eStat::Acceleration:
        case eStat::Cornering:
        case eStat::Nitro:
            return static_cast<eParts>(statType);
        default:
            return eParts::Engine;
    }
}

eStat GameHelper::partsToStatType(eParts partsType) {
    switch (partsType) {
        case eParts::Turbo:
        case eParts::Tire:
        case eParts::Nitro:
            return static_cast<eStat>(partsType);
        default:
            return eStat::Speed;
    }
}

bool GameHelper::isDailyRace(eRaceType raceType) {
    return raceType == eRaceType::Gold || raceType == eRaceType::Material || raceType == eRaceType::CarCard;
}

// The range is tested before the cast, so tab 0 or 5 gives Classic rather than a value outside the
// four types.
eCar GameHelper::carTabToCarType(int32_t tab) { return tab >= 1 && tab <= 4 ? static_cast<eCar>(tab) : eCar::Classic; }

// Only Sunday moves, from 0 to 7; 1 to 6 pass through. An input of 7 is not taken as Sunday and
// gives None.
eDay GameHelper::toDay(int32_t dayOfWeek) {
    if (dayOfWeek == 0) return eDay::Sunday;
    if (dayOfWeek >= 1 && dayOfWeek <= 6) return static_cast<eDay>(dayOfWeek);
    return eDay::None;
}

bool GameHelper::isCurrencyItem(int32_t itemId) {
    const ItemRow* row = tables().getRow<ItemRow>(eTable::Item, itemId);
    return row && row->m_mainType == eItem::Currency;
}

// Differences of 3 and 4 give 25, not 5, so compare the result with a squared limit.
float GameHelper::sqrtDistanceNoHeight(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The 0 for a missing object equals the result for two objects at the same spot; callers that must
// tell them apart check the pointers first.
float GameHelper::sqrtDistanceNoHeight(const engine::GameObject* a, const engine::GameObject* b) {
    if (!a || !b) {
        if (Logx::isActive()) Logx::error("sqrtDistanceNoHeight of a missing object");
        return 0.0f;
    }
    return sqrtDistanceNoHeight(a->transform()->position(), b->transform()->position());
}

float GameHelper::getMaxStat(int32_t carId, eStat statType) {
    const CarRow* car = tables().getRow<CarRow>(eTable::Car, carId);
    if (!car) return 0.0f;
    const eParts partsType = statToPartsType(statType);
    // Both stat blocks are read by part type, which is why the stat is converted first.
    float stat = car->m_defaultStat.getStat(partsType) + car->m_upgradeMaxStat.getStat(partsType);
    const auto* equip = tables().getRow<SpecialPartsEquipRow>(eTable::SpecialPartsEquip, car->m_specialPartsEquipId);
    if (!equip) return stat;
    const auto* specialParts = tables().getTable<SpecialPartsTable>(eTable::SpecialParts);
    // A slot worth 1.5 with a count of 4 adds 6. A slot without a row is skipped and the rest
    // still count; without the table that happens to each slot.
    for (const SpecialPartsEquipRow::Grade& slot : equip->getEquipCountEnumerator()) {
        const SpecialPartsRow* row = specialParts ? specialParts->findRow(partsType, slot.grade) : nullptr;
        if (!row) {
            if (Logx::isActive()) {
                Logx::error("Failed find special parts {0} grade {1}", static_cast<int32_t>(partsType), static_cast<int32_t>(slot.grade));
            }
            continue;
        }
        stat += row->m_upgradeStatValue * static_cast<float>(slot.maxEquipCount);
    }
    return stat;
}

bool GameHelper::isEnableLevelUp(int64_t itemCount, int32_t localCarGrade, const CarRow* carRow) {
    if (!isCarRow(carRow)) return false;
    // Tested before the lookup, so a car at its top grade needs no experience row and logs no
    // error for lacking one.
    if (localCarGrade == carRow->m_maxGrade) return false;
    const CarExpRow* exp = carExpRow(*carRow, localCarGrade);
    if (!exp) return false;
    // Exactly the needed number of cards is enough, but a grade equal to the row's limit is not
    // below it and gives false.
    return itemCount >= exp->m_maxExp && localCarGrade < exp->m_carMaxGrade;
}

eItemStatus GameHelper::getItemStatus(int64_t cardCount, int32_t carGrade, const CarRow* carRow, bool isEnableUpgrade,
                                      bool isEnableEquipSpecialParts) {
    const bool isCar = carGrade > 0;
    eItemStatus status = eItemStatus::None;
    if (isEnableLevelUp(cardCount, carGrade, carRow)) status |= isCar ? eItemStatus::EnableLevelUp : eItemStatus::EnableAssemble;
    // With no car the two flags passed in are ignored, whatever their values.
    if (!isCar) return status;
    if (isEnableUpgrade) status |= eItemStatus::EnableUpgrade;
    if (isEnableEquipSpecialParts) status |= eItemStatus::EnableEquipSpecialParts;
    return status;
}

void GameHelper::getCarCardCurMaxNumString(int64_t itemCount, int32_t carGrade, const CarRow* carRow,
                                           const std::function<void(const std::string&, bool)>& callback) {
    // A usable callback is called exactly once, before this function returns, on each path below;
    // an empty one ends the call before any lookup.
    if (!callback) return;
    if (!isCarRow(carRow)) {
        callback(std::string(), false);
        return;
    }
    if (carGrade == carRow->m_maxGrade) {
        callback(StringHelper::get("common_max"), false);
        return;
    }
    const CarExpRow* exp = carExpRow(*carRow, carGrade);
    if (!exp) {
        callback(std::string(), false);
        return;
    }
    // The same test as the end of isEnableLevelUp; change both together, or the counter and the
    // card's status will disagree.
    callback(StringHelper::get("car_card_cur_max", itemCount, exp->m_maxExp),
             carGrade < exp->m_carMaxGrade && itemCount >= exp->m_maxExp);
}

int32_t GameHelper::calcShopPrice(int32_t currencyValue, int32_t salePercent, int32_t purchaseNumber, int32_t priceUpPercent) {
    // The rise in 64 bits; a product beyond them saturates, and any such price is far above the
    // 32-bit limit even after the deepest sale short of 100 %.
    int64_t rise = 0;
    // For a base of 1000, 3 earlier purchases and 10 percent, the rise is 30000, in hundredths of
    // the currency. Two 32-bit factors always fit in 64 bits, so only the second product can
    // overflow.
    if (__builtin_mul_overflow(static_cast<int64_t>(currencyValue), static_cast<int64_t>(purchaseNumber), &rise) ||
        __builtin_mul_overflow(rise, static_cast<int64_t>(priceUpPercent), &rise)) {
        // An odd number of negative factors makes the product negative. No factor is 0 here, since
        // a zero product cannot overflow.
        const bool negative = ((currencyValue < 0) != (purchaseNumber < 0)) != (priceUpPercent < 0);
        rise = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    // Continuing the example, 30000 becomes 300 and the raised price 1300; a 20 percent sale then
    // leaves 1040.
    const float raised = static_cast<float>(rise) * 0.01f + static_cast<float>(currencyValue);
    Decimal price = Decimal::fromFloat(raised);
    if (salePercent != 0) price = price - price * Decimal(salePercent) / Decimal(100);
    // Both limits are tested before the conversion, so toInt32 only receives a value that fits.
    // Truncation drops the fraction: 84.15 costs 84.
    if (price <= Decimal(0)) return 0;
    if (price >= Decimal(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return price.toInt32();
}
