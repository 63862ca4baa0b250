/*
 * Parses table lines into rows that pair a mission kind with a text id; MissionTable adds no
 * lookup of its own to the base Table.
 */
#pragma once
// The missions (key Mission): each a mission type and its text.

#include "data/Table.h"

#include <cstdint>

// Table cells carry these numbers, so renumbering an entry changes what existing rows mean.
enum class eMission : int32_t {
    None = 0,
    RaceFinish = 1,
    RaceWinOverRival = 2,
    Drift = 3,
    RaceLength = 4,
    StartPerfect = 5,
    StartGoodOver = 6,
    AirTime = 7,
    PerfectDrive = 8,
    Boost = 9,
    PowerBoost = 10,
    OpenCardPack = 11,
    GetSpecialParts = 12,
    GetMaterial = 13,
    GetCarCard = 14,
    UpgardeParts = 15,
    EquipSpecialParts = 16,
    LevelUpCar = 17,
    AssembleCar = 18,
    UserLevel = 19,
    DestroyNormalBot = 20,
    RaceRanking = 21,
    GetNitro = 22,
    UseBoostPan = 23,
};

class MissionRow : public TableRow {
public:
    // Reads follow the column order, base cells first; swapping two would swap their values.
    void parse(TableCells cells, int32_t& i) override {
        TableRow::parse(cells, i);
        // The cast checks nothing: a cell of 24 stays 24, with no enumerator to match.
        m_missionType = static_cast<eMission>(toInt(cells, i));
        m_missionStringId = toInt(cells, i);
    }

    eMission missionType() const { return m_missionType; }
    int32_t missionStringId() const { return m_missionStringId; }

    eMission m_missionType = eMission::None;
    int32_t m_missionStringId = 0;  // string id of the mission's text

    KH_FIELDS_WITH_BASE(MissionRow, TableRow, m_missionType, m_missionStringId)
};

class MissionTable : public Table<MissionRow> {};
