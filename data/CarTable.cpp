/*
 * Turns the cells of a car table line into a CarRow and answers lookups over the finished rows.
 * Parsing runs on one cursor that each read moves forward, so the order of the statements is the
 * column order. The upgrade calculation multiplies the car's own maxima by a rate taken from the
 * parts-upgrade table of the registry, so it gives 0 while that table is not available.
 */
#include "data/CarTable.h"

#include "data/GameTableHelper.h"

#include "foundation/Logx.h"

using KorvaneHelper::Logx;

namespace {

CarStats readStats(const CarRow& row, TableCells cells, int32_t& i) {
    CarStats stats;
    stats.speed = row.toFloat(cells, i);
    stats.acceleration = row.toFloat(cells, i);
    stats.cornering = row.toFloat(cells, i);
    stats.nitro = row.toFloat(cells, i);
    return stats;
}

}  // namespace

void CarRow::parse(TableCells cells, int32_t& i) {
    TableRow::parse(cells, i);
    m_carType = static_cast<eCar>(toInt(cells, i));
    m_maxGrade = toInt(cells, i);
    m_carCardId = toInt(cells, i);
    m_carExpGroupId = toInt(cells, i);
    m_maxOilCount = toInt(cells, i);
    m_specialPartsEquipId = toInt(cells, i);
    m_startRpmId = toInt(cells, i);
    m_minRank = toInt(cells, i);
    m_maxRank = toInt(cells, i);
    // Eight cells in two blocks, base stats first and then the maxima, each block ordered speed,
    // acceleration, cornering, nitro.
    m_defaultStat = readStats(*this, cells, i);
    m_upgradeMaxStat = readStats(*this, cells, i);
    m_custom = LocalCarCustom();
    const int32_t bodyId = toInt(cells, i);
    const int32_t wheelId = toInt(cells, i);
    const int32_t paintId = toInt(cells, i);
    m_custom.setId(eCustom::Body, bodyId);
    m_custom.setId(eCustom::Wheel, wheelId);
    m_custom.setId(eCustom::Paint, paintId);
    m_modelId = toInt(cells, i);
    m_engineSfxId = toInt(cells, i);
    m_isActive = toBool(cells, i);
}

float CarRow::calcUpgradeStat(eParts partsType, int32_t maxCarGrade, int32_t upgradePartsLevel) const {
    const PartsUpgradeTable* table = GameTableHelper::instance()->getTable<PartsUpgradeTable>(eTable::PartsUpgrade);
    const PartsUpgradeRow* row = table ? table->findRow(partsType, maxCarGrade, upgradePartsLevel) : nullptr;
    if (!row) return 0.0f;
    // An Engine part with an upgrade maximum of 200 for speed and a rate of 0.25 yields 50.
    return m_upgradeMaxStat.getStat(partsType) * row->upgradeStateRate().toFloat();
}

std::vector<const CarRow*> CarTable::getRows(eCar carType) const {
    return findRowsLinq([&](const CarRow& row) { return row.m_isActive && row.m_carType == carType; });
}

const CarRow* CarTable::getRowByCard(int32_t carCardId) const {
    // Unlike getRows, this does not test m_isActive, so an inactive car can be returned.
    const CarRow* row = findRowLinq([&](const CarRow& r) { return r.m_carCardId == carCardId; });
    if (!row) Logx::assert_(false, "failed getRowByCard carCardId {0}", carCardId);
    return row;
}
