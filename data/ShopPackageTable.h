#pragma once
// The packages of the shop's Package category (key ShopPackage): the default package of each
// weekday, the package that follows one once it is bought, and the one-time offers after
// login or after a race.

#include "data/Table.h"
#include "data/eDay.h"
#include "data/eShopCategory.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class ShopPackageRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_shopId = toInt(cells, i);
        m_nextBuyId = toInt(cells, i);
        m_days.clear();
        for (int32_t day : toList<int32_t>(cells, ',', i)) {
            if (day >= 1) m_days.push_back(static_cast<eDay>(day));
        }
        m_isDefault = toBool(cells, i);
        m_completeRaceId = toInt(cells, i);
        m_remainMinute = toInt(cells, i);
    }

    int32_t shopId() const { return m_shopId; }
    int32_t nextBuyId() const { return m_nextBuyId; }
    bool isDefault() const { return m_isDefault; }
    int32_t completeRaceId() const { return m_completeRaceId; }
    int32_t remainMinute() const { return m_remainMinute; }

    // Whether the row is a default package of that day.
    bool isInDay(eDay day) const {
        return !m_days.empty() && std::find(m_days.begin(), m_days.end(), day) != m_days.end();
    }
    // The sub type of the item that the package's shop row sells (through the registry's shop
    // and item tables); None when the shop row or the item is missing.
    eNormalPackage getPackageType() const;
    bool isTime() const { return getPackageType() == eNormalPackage::Time; }
    bool isAlways() const { return getPackageType() == eNormalPackage::Always; }
    bool isDay() const { return getPackageType() == eNormalPackage::Day; }

    int32_t m_shopId = 0;          // the shop row of the package
    int32_t m_nextBuyId = 0;       // the package row that follows once bought; 0 for none
    std::vector<eDay> m_days;      // the days it is the default package on
    bool m_isDefault = false;      // it can be a day's default package
    int32_t m_completeRaceId = 0;  // race after which it is offered once; 0 from login
    int32_t m_remainMinute = 0;    // minutes a one-time offer stays; 0 or less no limit

    KH_FIELDS_WITH_BASE(ShopPackageRow, TableRow, m_shopId, m_nextBuyId, m_days, m_isDefault, m_completeRaceId,
                        m_remainMinute)
};

class ShopPackageTable : public Table<ShopPackageRow> {
public:
    // The first default row of the day; none when none.
    const ShopPackageRow* findDefaultRow(eDay day) const {
        return findRowLinq([&](const ShopPackageRow& row) { return row.m_isDefault && row.isInDay(day); });
    }
    // The first row of the shop row; none when none.
    const ShopPackageRow* findRowByShopId(int32_t shopId) const {
        return findRowLinq([&](const ShopPackageRow& row) { return row.m_shopId == shopId; });
    }
    // The first row offered after the race; none when none.
    const ShopPackageRow* findRowByRaceId(int32_t completeRaceId) const {
        return findRowLinq([&](const ShopPackageRow& row) { return row.m_completeRaceId == completeRaceId; });
    }
    // Every row offered from login (race id 0), in file order.
    std::vector<const ShopPackageRow*> findRowsAtEmptyRaceId() const {
        return findRowsLinq([](const ShopPackageRow& row) { return row.m_completeRaceId == 0; });
    }
};
