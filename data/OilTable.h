#pragma once
// The oil charge times per car type and max grade (key Oil), and the cash price of finishing
// a charge at once.

#include "data/CarEnums.h"
#include "data/ItemEnums.h"
#include "data/Table.h"

#include "foundation/DateTime.h"

#include <cstdint>

class OilRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_carType = static_cast<eCar>(toInt(cells, i));
        m_carMaxGrade = static_cast<eCarGrade>(toInt(cells, i));
        m_oilChargeTime = toInt(cells, i);
        m_timeReduceAds = toInt(cells, i);
        m_timeCompleteCash = toInt(cells, i);
    }

    eCar carType() const { return m_carType; }
    eCarGrade carMaxGrade() const { return m_carMaxGrade; }
    int32_t oilChargeTime() const { return m_oilChargeTime; }

    // The cash price of finishing a charge now: remainSeconds / m_timeReduceAds ×
    // m_timeCompleteCash + 1 in single precision, truncated toward zero, never below 0. A row
    // whose m_timeReduceAds is 0 asks the whole m_timeCompleteCash (never below 0) and logs.
    int32_t calcTimeReduceCash(int64_t remainSeconds) const;
    // The same for the whole seconds left until the charge's end.
    int32_t calcTimeReduceCash(const KorvaneHelper::DateTime& endTime) const;

    eCar m_carType{};
    eCarGrade m_carMaxGrade = eCarGrade::None;
    int32_t m_oilChargeTime = 0;  // charge time of one unit of oil
    int32_t m_timeReduceAds = 0;
    int32_t m_timeCompleteCash = 0;

    KH_FIELDS_WITH_BASE(OilRow, TableRow, m_carType, m_carMaxGrade, m_oilChargeTime, m_timeReduceAds,
                        m_timeCompleteCash)
};

class OilTable : public Table<OilRow> {
public:
    // The first row of that car type and car max grade; none when none.
    const OilRow* findRow(eCar carType, eCarGrade carMaxGrade) const {
        return findRowLinq([&](const OilRow& row) { return row.m_carType == carType && row.m_carMaxGrade == carMaxGrade; });
    }
    // That row's charge time; 0 when there is none.
    int32_t findChargeTime(eCar carType, eCarGrade carMaxGrade) const {
        const OilRow* row = findRow(carType, carMaxGrade);
        return row ? row->m_oilChargeTime : 0;
    }
};
