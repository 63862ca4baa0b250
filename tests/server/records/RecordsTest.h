#pragma once
// Fixture of the player-record tests: a few table rows in the game's registry (tables not
// written load empty), a fake wall clock, and the daily-mission hook recorded.
//
// Items: 1 gold, 2 cash, 5011 and 5012 materials, 101 car 101's item (name 70), 201 car 101's
// card (name 90), 102 car 102's item.
// Car 101: casual, max grade 5, oil 5, equip row 1 (per part: slot 1 grade C for 2, slot 2
// grade B for 1), stats 120/60/70/50, upgrade max 30/20/20/20, customs body 1, wheel 2, paint 3.
// Car 102: max grade 6, which no parts-upgrade row has; equip row 9, which does not exist.
// Parts upgrade (every part type p, max car grade 5, row id p*100 + level):
//   level 1: needs grade 1, materials 5011 x2, gold 100, rate 0.1
//   level 2: needs grade 1, unlocks slot 1, materials 5011 x3 and 5012 x1, gold 200, rate 0.2
//   level 3: needs grade 3, unlocks slot 2, no materials, gold 300, rate 0.3
//   level 4: needs grade 3, no materials, gold 400, rate 0.4
// Special parts: part p grade C is item 4000 + 10p + 2, grade B 4000 + 10p + 3.
// AI battle 1: car 101, speed bonus 2, grade 3, part levels 0 / 1 / 3 / 0.
// Missions: 1 RaceFinish, 2 RaceRanking, 3 Drift. Achievements: 11 (Drift 500, next 12), 12
// (Drift 1000, last).
// Chapters 1 and 2 (chapter 2 opens at 4 cleared missions). Races: 1, 2, 3 in chapter 1 (a
// chain 1 -> 2 -> 3, missions RaceFinish 1 and Drift 500 each); 4 in chapter 2 (previous 3,
// a missing mission 99 and RaceRanking 3); 50 a gold race outside the campaign (RaceFinish
// 1 three times).

#include "server/framework/LocalItem.h"
#include "server/framework/LocalItems.h"
#include "server/records/LocalMission.h"

#include "tests/game/GameTableTest.h"

#include "engine/core/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace records_tests {

inline constexpr int64_t kStartTicks = 638'000'000'000'000'000;  // a moment in 2022

class RecordsTest : public game_tests::GameTableTest {
protected:
    void SetUp() override {
        GameTableTest::SetUp();
        m_clock = std::make_shared<engine::FakeClock>(kStartTicks);
        engine::Clock::setSource(m_clock);
        LocalMission::setDailyMissionCompleteHook([this](int32_t missionId) { m_completed.push_back(missionId); });
        loadTables({
            {"ItemTable", "1\t81\t6\t1\t1\t0\t1\t0\t1\n"
                          "2\t82\t6\t2\t1\t0\t1\t0\t1\n"
                          "101\t70\t1\t1\t0\t3\t1\t0\t1\n"
                          "102\t71\t1\t2\t0\t3\t1\t0\t1\n"
                          "201\t90\t2\t1\t1\t3\t1\t0\t1\n"
                          "5011\t95\t5\t1\t1\t1\t1\t0\t1\n"
                          "5012\t96\t5\t1\t1\t2\t1\t0\t1\n"},
            {"CarTable", "101\t1\t5\t201\t1\t5\t1\t1\t1\t3\t120\t60\t70\t50\t30\t20\t20\t20\t1\t2\t3\t30101\t30301\t1\n"
                         "102\t2\t6\t202\t1\t5\t9\t1\t1\t3\t100\t100\t100\t100\t10\t10\t10\t10\t1\t2\t3\t30102\t30302\t1\n"},
            {"Parts_UpgradeTable", partsUpgradeRows()},
            {"Special_Parts_EquipTable", "1\t1\t2\t1\t0\t0\n"},
            {"Special_PartsTable", specialPartsRows()},
            {"AI_BattleTable", "1\t101\t1\t2\t3\t0\t1\t3\t0\t1\t2\t3\n"},
            {"MissionTable", "1\t1\t100\n2\t21\t101\n3\t3\t102\n"},
            {"AchievementsTable", "11\t3\t500\t0\t8\t12\n12\t3\t1000\t0\t9\t0\n"},
            {"ChapterTable", "1\t100145\t32001\t0\t530\t36001\t0\t2\n2\t100146\t32002\t0\t531\t36001\t4\t0\n"},
            {"RaceTable", raceRow(1, 1, 1, 0, 2, "1\t1\t0\t3\t500\t0") + raceRow(2, 1, 1, 1, 3, "1\t1\t0\t3\t500\t0") +
                              raceRow(3, 1, 1, 2, 0, "1\t1\t0\t3\t500\t0") + raceRow(4, 1, 2, 3, 0, "99\t1\t0\t2\t3\t0") +
                              raceRow(50, 2, 0, 0, 0, "1\t1\t3\t0\t0\t0")},
        });
    }
    void TearDown() override {
        LocalMission::setDailyMissionCompleteHook(nullptr);
        GameTableTest::TearDown();
    }

    static std::string partsUpgradeRows() {
        std::string rows;
        for (int p = 1; p <= 4; ++p) {
            const std::string head = "\t30" + std::to_string(p) + "\t5\t" + std::to_string(p) + "\t";
            const std::string id = std::to_string(p * 100);
            rows += id + "1" + head + "1\t1\t0\t5011\t2\t0\t0\t0\t0\t0\t0\t0.1\t1\t100\t0\n";
            rows += id + "2" + head + "1\t2\t1\t5011\t3\t5012\t1\t0\t0\t0\t0\t0.2\t1\t200\t0\n";
            rows += id + "3" + head + "3\t3\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0.3\t1\t300\t0\n";
            rows += id + "4" + head + "3\t4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0.4\t1\t400\t0\n";
        }
        return rows;
    }
    static std::string specialPartsRows() {
        std::string rows;
        for (int p = 1; p <= 4; ++p) {
            rows += std::to_string(4000 + 10 * p + 2) + "\t" + std::to_string(p) + "\t2\t4\t1\t400\n";
            rows += std::to_string(4000 + 10 * p + 3) + "\t" + std::to_string(p) + "\t3\t6\t1\t600\n";
        }
        return rows;
    }
    // A race row: type, chapter, previous and next ids, and the six mission cells.
    static std::string raceRow(int id, int raceType, int chapterId, int prevId, int nextId, const std::string& missions) {
        return std::to_string(id) + "\t" + std::to_string(raceType) + "\t" + std::to_string(chapterId) +
               "\t1\t1\t134\t0\t0\t1,2,3,4\t3,6\t1050\t" + missions + "\t8\t1\t500\t200\t30\t60\t0\t31201\t31301\t31401\t1\t" +
               std::to_string(prevId) + "\t" + std::to_string(nextId) + "\t0.8\t1\n";
    }

    template <class R, class T>
    static const R* row(T key, int32_t id) {
        return GameTableHelper::instance()->getRow<R>(key, id);
    }

    std::shared_ptr<engine::FakeClock> m_clock;
    std::vector<int32_t> m_completed;  // daily missions reported complete, in order
};

}  // namespace records_tests
