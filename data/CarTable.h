#pragma once
// The car models a player can own (key Car): type, grades, card, exp group, stats, the
// default customisation and the model.

#include "data/CarEnums.h"
#include "data/CarStats.h"
#include "data/LocalCarCustom.h"
#include "data/Table.h"

#include <cstdint>
#include <vector>

class CarRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override;

    eCar carType() const { return m_carType; }
    int32_t maxGrade() const { return m_maxGrade; }
    int32_t carCardId() const { return m_carCardId; }
    int32_t carExpGroupId() const { return m_carExpGroupId; }
    int32_t maxOilCount() const { return m_maxOilCount; }
    int32_t specialPartsEquipId() const { return m_specialPartsEquipId; }
    int32_t startRpmId() const { return m_startRpmId; }
    CarStats defaultStat() const { return m_defaultStat; }
    CarStats upgradeMaxStat() const { return m_upgradeMaxStat; }
    // The default customisation of a new car; a new car takes a clone.
    const LocalCarCustom& custom() const { return m_custom; }
    int32_t modelId() const { return m_modelId; }
    int32_t engineSfxId() const { return m_engineSfxId; }
    bool isActive() const { return m_isActive; }

    // The stat gain of one part at one level: the part type's stat of m_upgradeMaxStat times
    // the upgrade rate of the parts-upgrade row (partsType, maxCarGrade, upgradePartsLevel)
    // of the registry; 0 when there is no such row.
    float calcUpgradeStat(eParts partsType, int32_t maxCarGrade, int32_t upgradePartsLevel) const;

    eCar m_carType{};
    int32_t m_maxGrade = 0;  // an eCarGrade value
    int32_t m_carCardId = 0;
    int32_t m_carExpGroupId = 0;
    int32_t m_maxOilCount = 0;
    int32_t m_specialPartsEquipId = 0;
    int32_t m_startRpmId = 0;
    int32_t m_minRank = 0;
    int32_t m_maxRank = 0;
    CarStats m_defaultStat;
    CarStats m_upgradeMaxStat;
    LocalCarCustom m_custom;  // three cells: body, wheel and paint custom row ids
    int32_t m_modelId = 0;
    int32_t m_engineSfxId = 0;
    bool m_isActive = false;

    KH_FIELDS_WITH_BASE(CarRow, TableRow, m_carType, m_maxGrade, m_carCardId, m_carExpGroupId, m_maxOilCount,
                        m_specialPartsEquipId, m_startRpmId, m_minRank, m_maxRank, m_defaultStat, m_upgradeMaxStat,
                        m_custom, m_modelId, m_engineSfxId, m_isActive)
};

class CarTable : public Table<CarRow> {
public:
    // The active rows of that car type, in file order.
    std::vector<const CarRow*> getRows(eCar carType) const;
    // The first row whose card is `carCardId`; asserts "failed getRowByCard carCardId ID" and
    // gives none when there is none.
    const CarRow* getRowByCard(int32_t carCardId) const;
};
