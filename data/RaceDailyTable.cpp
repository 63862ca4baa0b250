/*
 * Looks up a daily race's refresh price and, when no row matches, reports the missing pair by
 * name.
 */
#include "data/RaceDailyTable.h"

#include "foundation/Logx.h"

#include <string>

using KorvaneHelper::Logx;

namespace {

std::string carGradeName(eCarGrade grade) {
    switch (grade) {
        case eCarGrade::None: return "None";
        case eCarGrade::C: return "C";
        case eCarGrade::B: return "B";
        case eCarGrade::A: return "A";
        case eCarGrade::S: return "S";
    }
    // Reached by values outside the enum, which parse can store because it casts cells unchecked.
    return std::to_string(static_cast<int32_t>(grade));
}

}  // namespace

int32_t RaceDailyTable::findRefreshCash(eRaceType raceType, eCarGrade entranceCarMaxGrade) const {
    const RaceDailyRow* row = findRowLinq([&](const RaceDailyRow& r) {
        return r.m_raceType == raceType && r.m_entranceCarMaxGrade == entranceCarMaxGrade;
    });
    if (row) return row->m_refreshCashPrice;
    // Both names are built as strings before the call, so this test spares that work while logging
    // is off.
    if (Logx::isActive()) {
        Logx::assert_(false, "Failed findRefreshCash {0}, {1}", raceTypeName(raceType), carGradeName(entranceCarMaxGrade));
    }
    return 0;
}
