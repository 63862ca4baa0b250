#pragma once
// The race-wide values (key RaceSetting); only the row with id 1 is read.

#include "data/CarEnums.h"
#include "data/Table.h"

#include <cstdint>

class RaceSettingRow : public TableRow {
public:
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        m_maxUISpeed = toInt(cells, i);
        m_maxUIAccel = toInt(cells, i);
        m_maxUICorner = toInt(cells, i);
        m_maxUINitro = toInt(cells, i);
        m_raceResultAdsMultipleBonus = toInt(cells, i);
        m_dailyRaceRefreshCount = toInt(cells, i);
        m_raceNormalBotDestroyNitro = toFloat(cells, i);
        m_raceCountShowTip = toInt(cells, i);
    }

    int32_t maxUISpeed() const { return m_maxUISpeed; }
    int32_t maxUIAccel() const { return m_maxUIAccel; }
    int32_t maxUICorner() const { return m_maxUICorner; }
    int32_t maxUINitro() const { return m_maxUINitro; }
    int32_t raceResultAdsMultipleBonus() const { return m_raceResultAdsMultipleBonus; }
    int32_t dailyRaceRefreshCount() const { return m_dailyRaceRefreshCount; }
    float raceNormalBotDestroyNitro() const { return m_raceNormalBotDestroyNitro; }
    int32_t raceCountShowTip() const { return m_raceCountShowTip; }

    // The gauge top of Speed, Acceleration, Cornering or Nitro; 0 for any other value.
    int32_t getMaxUIStat(eStat statType) const {
        switch (statType) {
            case eStat::Speed: return m_maxUISpeed;
            case eStat::Acceleration: return m_maxUIAccel;
            case eStat::Cornering: return m_maxUICorner;
            case eStat::Nitro: return m_maxUINitro;
            case eStat::None: break;
        }
        return 0;
    }

    int32_t m_maxUISpeed = 0;
    int32_t m_maxUIAccel = 0;
    int32_t m_maxUICorner = 0;
    int32_t m_maxUINitro = 0;
    int32_t m_raceResultAdsMultipleBonus = 0;  // race rewards factor after an advertisement
    int32_t m_dailyRaceRefreshCount = 0;
    float m_raceNormalBotDestroyNitro = 0.0f;  // nitro per traffic car destroyed
    int32_t m_raceCountShowTip = 0;            // tips while the race count is at most this

    KH_FIELDS_WITH_BASE(RaceSettingRow, TableRow, m_maxUISpeed, m_maxUIAccel, m_maxUICorner, m_maxUINitro,
                        m_raceResultAdsMultipleBonus, m_dailyRaceRefreshCount, m_raceNormalBotDestroyNitro,
                        m_raceCountShowTip)
};

class RaceSettingTable : public Table<RaceSettingRow> {};
