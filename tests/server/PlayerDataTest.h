#pragma once
// Fixture of the shop-record and player-database tests: the player-record fixture's tables
// with the shop, settings, daily content and a few more rows, on a fake clock set to
// Wednesday 2024-01-03 12:00 (local).
//
// Items (besides the record fixture's): 7001 free card pack, 7002 ads card pack, 6011 and
// 6012 parts goods of grade 1, 6021 of grade 2 (main type Material).
// Shop: 201 free pack (limit 2), 202 ads pack (limit 3); parts tab 401 6011 gold (limit 5),
// 402 6011 cash (limit 6), 403 6012 gold (limit 7), 404 6021 gold (limit 8), 405 6021 gold
// from level 10, 406 6021 cash (limit 4); car tab 501 car 101 gold; packages 111 .. 118 (item 1).
// Shop random types: one parts row asking 2 goods, gold before cash, grades 1 and 2; one car
// row asking 1 good of grade 1 (car 101's item row has grade 3: the car tab draws nothing).
// Parts sales: always 10 percent. Shop setting 1: 2 refreshes, 21,600 s.
// Packages: 1 (111, Wednesday default, next 2), 2 (112, chain end), 3 (113, Thursday
// default), 4 (114, Sunday default), 8 (118, default Monday, Tuesday, Friday, Saturday) -- all
// tied to race 99; 5 (115, one-time, 30 minutes), 6 (116, one-time, no limit), 7 (117, tied
// to race 5).
// Game setting 1: gold 3000, cash 50, parts item 5011 x 10, reset 4 h, 3 free oil refills.
// Daily missions: 1 and 2 (mission 1, level 1), 3 (mission 3), 4 (mission 2, level 5), 5
// (mission 2, inactive). Achievements: 14 (mission 1) listed before 13 (mission 1), 11 and 12
// (mission 3). Chapters 1, 2 and 3 (2 and 3 each open at 4 cleared missions).
// Car experience: group 1, grades 1 to 5, each +2 speed.
// Daily races: Gold C 301 and 302, B 311 only, A 321, S 331; Material and CarCard one per
// grade (401 .. 431, 501 .. 531).

#include "tests/server/records/RecordsTest.h"

#include "data/DebugSettings.h"

#include "foundation/DateTime.h"

#include <string>

namespace player_data_tests {

using KorvaneHelper::DateTime;

class PlayerDataTest : public records_tests::RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        setNow(DateTime(2024, 1, 3, 12, 0, 0));
        loadShopTables(kPartsRandType);
    }

    static constexpr const char* kPartsRandType = "1\t4\t2\t1,2\t1\t1\t0\t0\t0\t0\n2\t5\t1\t1\t1\t0\t0\t0\t0\t0\n";

    // The fixture's tables with these shop random-type rows.
    void loadShopTables(const std::string& randTypeRows) {
        loadTables({
            {"ItemTable", "1\t81\t6\t1\t1\t0\t1\t0\t1\n"
                          "2\t82\t6\t2\t1\t0\t1\t0\t1\n"
                          "101\t70\t1\t1\t0\t3\t1\t0\t1\n"
                          "102\t71\t1\t2\t0\t3\t1\t0\t1\n"
                          "201\t90\t2\t1\t1\t3\t1\t0\t1\n"
                          "5011\t95\t5\t1\t1\t1\t1\t0\t1\n"
                          "5012\t96\t5\t1\t1\t2\t1\t0\t1\n"
                          "6011\t97\t5\t1\t1\t1\t1\t0\t1\n"
                          "6012\t98\t5\t1\t1\t1\t1\t0\t1\n"
                          "6021\t99\t5\t1\t1\t2\t1\t0\t1\n"
                          "7001\t60\t7\t1\t1\t0\t1\t0\t1\n"
                          "7002\t61\t7\t2\t1\t0\t1\t0\t1\n"},
            {"ShopTable", shopRow(201, 2, 7001, 2, 0) + shopRow(202, 2, 7002, 3, 0) + shopRow(401, 4, 6011, 5, 1) +
                              shopRow(402, 4, 6011, 6, 2) + shopRow(403, 4, 6012, 7, 1) + shopRow(404, 4, 6021, 8, 1) +
                              shopRow(405, 4, 6021, 9, 1, 10) + shopRow(406, 4, 6021, 4, 2) + shopRow(501, 5, 101, 1, 1) + packageShopRows()},
            {"Shop_Rand_TypeTable", randTypeRows},
            {"Shop_SaleTable", "1\t4\t10\t1\n2\t4\t50\t0\n"},
            {"ShopSettingTable", "1\t1.1\t2\t21600\t20\t1\t2\t3\t4\n"},
            {"Shop_PackageTable", "1\t111\t2\t3\t1\t99\t0\n2\t112\t0\t0\t0\t99\t0\n3\t113\t0\t4\t1\t99\t0\n"
                                  "4\t114\t0\t7\t1\t99\t0\n5\t115\t0\t0\t0\t0\t30\n6\t116\t0\t0\t0\t0\t0\n"
                                  "7\t117\t0\t0\t0\t5\t0\n8\t118\t0\t1,2,5,6\t1\t99\t0\n"},
            {"GameSettingTable", "1\t3000\t50\t101\t5011,10\t14400\t3\n"},
            {"Daily_MissionTable", "1\t1\t1\t3\t0\t1\t1\n2\t1\t1\t5\t0\t1\t1\n3\t1\t3\t100\t0\t1\t1\n"
                                   "4\t5\t2\t1\t0\t1\t1\n5\t1\t2\t1\t0\t1\t0\n"},
            {"AchievementsTable", "14\t1\t5\t0\t8\t0\n13\t1\t2\t0\t8\t14\n11\t3\t500\t0\t8\t12\n12\t3\t1000\t0\t9\t0\n"},
            {"ChapterTable", "1\t100145\t32001\t0\t530\t36001\t0\t2\n2\t100146\t32002\t0\t531\t36001\t4\t3\n"
                             "3\t100147\t32003\t0\t532\t36001\t4\t0\n"},
            {"Car_ExpTable", "1\t1\t6\t1\t10\t5\t1\t2\n2\t1\t6\t2\t10\t5\t1\t2\n3\t1\t6\t3\t10\t5\t1\t2\n"
                             "4\t1\t6\t4\t10\t5\t1\t2\n5\t1\t6\t5\t10\t5\t1\t2\n"},
            {"RaceTable", campaignRaces() + dailyRaces()},
        });
    }

    // A shop row: id, category, item, limit count, price type, level.
    static std::string shopRow(int id, int category, int itemId, int limit, int priceType, int level = 1) {
        return std::to_string(id) + "\t" + std::to_string(category) + "\t0\t" + std::to_string(itemId) + "\t1,1\t" +
               std::to_string(limit) + "\t0\t0\t" + std::to_string(priceType) + "\t100\t0\t" + std::to_string(level) +
               "\t1\t0\n";
    }
    static std::string packageShopRows() {
        std::string rows;
        for (int id = 111; id <= 118; ++id) rows += shopRow(id, 1, 1, 1, 2);
        return rows;
    }
    static std::string campaignRaces() {
        return raceRow(1, 1, 1, 0, 2, "1\t1\t0\t3\t500\t0") + raceRow(2, 1, 1, 1, 3, "1\t1\t0\t3\t500\t0") +
               raceRow(3, 1, 1, 2, 0, "1\t1\t0\t3\t500\t0") + raceRow(4, 1, 2, 3, 0, "99\t1\t0\t2\t3\t0");
    }
    // A daily race of that type whose first entrance grade is `grade`.
    static std::string dailyRace(int id, int raceType, int grade) {
        std::string row = raceRow(id, raceType, 0, 0, 0, "1\t1\t0\t0\t0\t0");
        row.replace(row.find("\t3,6\t"), 5, "\t" + std::to_string(grade) + "," + std::to_string(grade) + "\t");
        return row;
    }
    static std::string dailyRaces() {
        std::string rows = dailyRace(301, 2, 3) + dailyRace(302, 2, 3) + dailyRace(311, 2, 4) + dailyRace(321, 2, 5) +
                           dailyRace(331, 2, 6);
        for (int type = 3; type <= 4; ++type) {
            for (int g = 0; g < 4; ++g) rows += dailyRace((type + 1) * 100 + 1 + 10 * g, type, 3 + g);
        }
        return rows;
    }

    void setNow(const DateTime& moment) { m_clock->setLocalTicks(moment.ticks()); }
    DateTime now() const { return DateTime(engine::Clock::nowTicks()); }

    // The debug switches of a debug run, read by the next DebugSettings::instance().
    void setDebug(const std::string& json) {
        writeAsset("Settings/DebugSettings.json", json);
        DebugSettings::resetInstance();
    }
    void TearDown() override {
        DebugSettings::resetInstance();
        RecordsTest::TearDown();
    }

    bool warned(const std::string& text) const { return logged(engine::LogType::Warning, text); }
};

}  // namespace player_data_tests
