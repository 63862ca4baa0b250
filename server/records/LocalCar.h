#pragma once
// A car of the player's garage (and the record of a car shown but not owned, or of a
// computer-driven rival): an inventory record of main kind Car with its grade limit, oil
// gauge, customisation and four parts.
//
//   auto car = LocalCar::create(*carRow, itemRow->nameId());
//   eParts next{};
//   if (car->isEnableUpgrade(items, true, next)) { ... }
//
// Saved after the LocalItem fields, in the order of the field list; the customisation is
// always an object (empty for a car made by the default constructor). The rules that read
// table rows log a missing row and answer false or none.

#include "server/records/LocalCarParts.h"

#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"

#include "data/CarEnums.h"
#include "data/LocalCarCustom.h"

#include "foundation/Decimal.h"
#include "foundation/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

class AIBattleRow;
class CarRow;
class ItemRow;
class PartsUpgradeRow;

// The role of a car in a race.
enum class eLocalCar : int32_t { None = 0, Player = 1, Rival = 2, Extra = 3 };

class LocalCar : public KorvaneHelper::LocalItem {
public:
    using Items = KorvaneHelper::LocalItems<KorvaneHelper::LocalItem>;

    LocalCar() = default;
    // Count 1, durability 0.
    LocalCar(int32_t id, Type type, KorvaneHelper::ItemLevel level, KorvaneHelper::ItemGrade grade);
    explicit LocalCar(UnsetIds unset) : LocalItem(unset) {}

    // A car for the garage: grade 1, level 1, full oil, a copy of the row's customisation and
    // the four parts at level 1.
    static std::shared_ptr<LocalCar> create(const CarRow& carRow, int32_t nameId);
    // A computer-driven car with the AI row's grade and part levels.
    static std::shared_ptr<LocalCar> create(const AIBattleRow& aiBattleRow, const CarRow& carRow, const ItemRow& itemRow,
                                            eLocalCar carType);
    // A car not owned, for display: grade 0, named after the car's card; none (logged) when
    // the car row or the card's item row is missing.
    static std::shared_ptr<LocalCar> createNotGet(int32_t carId);

    int32_t nameId() const { return m_nameId; }
    int32_t maxOil() const { return m_maxOil; }
    int32_t oil() const { return m_oil; }
    void oil(int32_t value) { m_oil = value; }
    int64_t oilCoolTime() const { return m_oilCoolTime; }
    void oilCoolTime(int64_t value) { m_oilCoolTime = value; }
    eLocalCar carType() const { return m_carType; }
    void carType(eLocalCar value) { m_carType = value; }
    const LocalCarCustom& custom() const { return m_custom; }
    LocalCarCustom& custom() { return m_custom; }
    bool isGet() const { return m_isGet; }
    const std::vector<LocalCarParts>& parts() const { return m_parts; }
    int32_t usedOil() const { return m_maxOil - m_oil; }
    bool isEmptyOil() const { return m_oil <= 0; }
    bool isMaxGrade() const { return m_grade == m_maxGrade; }
    bool isPlayer() const { return m_carType == eLocalCar::Player; }

    int32_t maxGrade() const override { return m_maxGrade; }
    // The item copy with the car's own values, a copy of every part and its own copy of the
    // customisation.
    std::shared_ptr<LocalItem> clone() const override;

    void createDefaultParts(const CarRow& carRow);
    void createDefaultParts(const AIBattleRow& aiBattleRow, const CarRow& carRow);
    // Every part's default stat from the row; levels and additional stats stay.
    void setDefaultStats(const CarRow& carRow);
    // One grade up (never past the maximum) and the value onto the stat's part.
    void upgrade(eStat addStatType, const KorvaneHelper::Decimal& addStatValue);
    LocalCarParts* findParts(eParts partsType);
    const LocalCarParts* findParts(eParts partsType) const;
    LocalCarParts* findParts(eStat statType);
    const LocalCarParts* findParts(eStat statType) const;

    // Whether the part can be upgraded now: the car's grade reaches the upgrade row's need,
    // the part is below its maximum for the grade, the price is held (when checked) and every
    // material is held, checked in that order.
    bool isEnableUpgrade(const Items& items, const LocalCarParts& parts, bool isCheckPrice) const;
    // The first part (Engine, Turbo, Tire, Nitro) that can be upgraded; partsType untouched
    // when none.
    bool isEnableUpgrade(const Items& items, bool isCheckPrice, eParts& partsType) const;
    bool isEnableEquipSpecialParts(const Items& localItems) const;
    bool isEnableEquipSpecialParts(eParts partsType, const Items& localItems) const;
    // The part of that stat cannot go further at the car's grade.
    bool isMaxPartsCarGrade(eStat statType) const;
    // The part's next upgrade needs that material and fewer are held.
    bool isNeedItemForUpgrade(eParts partsType, int32_t itemId, const Items& items) const;
    // The part has a free, unlocked slot for that special part.
    bool isNeedItemForEquipSpecialParts(eParts partsType, int32_t itemId, const Items& localItems) const;
    // The item is a material of the part's current upgrade row.
    bool isUpgradeItem(eParts partsType, int32_t itemId) const;
    // Full oil, no refill pending.
    void resetOil();

    KH_FIELDS_WITH_BASE(LocalCar, KorvaneHelper::LocalItem, m_nameId, m_maxGrade, m_oil, m_maxOil, m_oilCoolTime,
                        m_custom, m_parts, m_carType, m_isGet)

private:
    void setFromRow(const CarRow& carRow, int32_t nameId);
    // The parts-upgrade row of the part's current level; none (logged) when missing.
    const PartsUpgradeRow* findUpgradeRow(const LocalCarParts& parts) const;
    // The car's own row; none (logged) when missing.
    const CarRow* findCarRow() const;

    int32_t m_nameId = 0;
    int32_t m_maxGrade = 0;
    int32_t m_oil = 0;
    int32_t m_maxOil = 0;
    int64_t m_oilCoolTime = 0;
    LocalCarCustom m_custom;
    std::vector<LocalCarParts> m_parts;
    eLocalCar m_carType = eLocalCar::Player;
    bool m_isGet = true;
};
