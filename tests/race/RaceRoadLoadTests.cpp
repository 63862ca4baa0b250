// Loading a race's road: from the race row to its map row, the resource table's paths of the
// road file for the race's direction and of the start and finish file, and the generated files
// in the asset folder.
#include "tests/race/RoadTestGraphs.h"

#include "race/track/TrackGenerator.h"

#include "data/GameTableHelper.h"
#include "data/RaceTable.h"

#include "foundation/Crypto.h"

#include "tests/support/TempAssets.h"

#include <filesystem>

namespace race_tests {
namespace {

using Dir = eRoadDrivingDirection;

// The tests start from a race row and end at files on disk, so the fixture builds a temporary
// asset folder with the generated tracks and the three tables that lead to them.
class RaceRoadLoadTest : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        m_root = testing_support::makeTempAssetRoot("race-road");
        for (const TrackGenerator::File& file : TrackGenerator::files()) testing_support::writeAsset(m_root, file.path, file.text);
        // Row 14 gives the folder Track; a resource row names a file and points at 14, so 31101
        // leads to Track/Map01_RoadPath_Forward.
        testing_support::writeAsset(m_root, "Table/PathTable.txt", "header\n14\tTrack\n");
        // Two gaps serve the failure cases: 31402 names a file that is not written, and 31104,
        // which map 2 uses for Backward, has no row.
        testing_support::writeAsset(m_root, "Table/ResourceTable.txt",
                                    "header\n31101\tMap01_RoadPath_Forward\t14\t0\n31102\tMap01_RoadPath_Backward\t14\t0\n"
                                    "31401\tMap01_StartFinish\t14\t0\n31402\tMap02_Missing\t14\t0\n"
                                    "31103\tMap02_RoadPath_Forward\t14\t0\n");
        // The last two columns are the road resources for Forward and Backward.
        testing_support::writeAsset(m_root, "Table/MapTable.txt", "header\n1\t31001\t31101\t31102\n2\t31002\t31103\t31104\n");
        // Reads the tables, so it comes after the files are written; the logs are cleared next so
        // that a test sees only its own messages.
        GameTableHelper::instance()->initialize(KorvaneHelper::Crypto::empty());
        clearLogs();
    }
    void TearDown() override {
        // The tables live in a shared instance and would otherwise reach the next test.
        GameTableHelper::instance()->clear();
        RoadTest::TearDown();
        std::filesystem::remove_all(m_root);
    }

    static RaceRow race(int32_t mapId, Dir dir, int32_t startFinishId) {
        RaceRow row;
        row.m_mapId = mapId;
        row.m_roadDrivingDirection = dir;
        row.m_roadStartFinishId = startFinishId;
        return row;
    }

    std::filesystem::path m_root;
};

TEST_F(RaceRoadLoadTest, ARaceLoadsItsMapsRoadForItsDirectionAndItsStartAndFinish) {
    const TrackGenerator::Track oval = TrackGenerator::oval();
    std::vector<std::string> placed;
    GameRoadStartFinish::setRaceFinishLoader([&](const LocalTransform& pose, Dir) { placed.push_back(pose.name); });
    for (const Dir dir : {Dir::Forward, Dir::Backward}) {
        GameRoadPathTool* road = GameRoadPathTool::loadRace(race(1, dir, 31401));
        ASSERT_NE(road, nullptr) << (logsOf(engine::LogType::Error).empty() ? "" : logsOf(engine::LogType::Error)[0]);
        EXPECT_EQ(GameRoadPathTool::instance(), road);
        EXPECT_EQ(road->roadPaths().nodes().size(), oval.road.m_roadPaths.m_nodes.size());
        EXPECT_EQ(road->startNode()->id(), oval.startFinish.getStartNodeId(dir));
        EXPECT_EQ(road->finishNode()->id(), oval.startFinish.getFinishNodeId(dir));
        EXPECT_GT(road->getTotalNodeCount(dir), 0);
        // Integer division: the object grid has 16 columns over the square of the node grid.
        EXPECT_EQ(road->raceObjectSpace().cellSize(), road->nodeSpace().totalSize() / 16);
    }
    // One pose is placed per load. Forward ends at the pose Finish; Backward drives the other way
    // and ends at the pose Start.
    EXPECT_EQ(placed, (std::vector<std::string>{"Finish", "Start"}));
    EXPECT_TRUE(logsOf(engine::LogType::Error).empty());
}

TEST_F(RaceRoadLoadTest, AMissingMapRoadOrStartAndFinishFileLeavesNoRoad) {
    struct Case {
        const char* name;
        RaceRow row;
        const char* error;
    };
    // Each case breaks the chain one step later: the map row, the resource row, then the file
    // itself.
    const Case cases[] = {
        {"unknown map", race(7, Dir::Forward, 31401), "map 7 is not found"},
        {"road file not in the folder", race(2, Dir::Backward, 31401), "resource 31104 has no path"},
        {"start and finish file missing", race(2, Dir::Forward, 31402), "Track/Map02_Missing is not found"},
    };
    for (const Case& c : cases) {
        // A good road is loaded first, so that the null instance below shows the failed load took
        // it away.
        ASSERT_NE(GameRoadPathTool::loadRace(race(1, Dir::Forward, 31401)), nullptr);
        clearLogs();
        EXPECT_EQ(GameRoadPathTool::loadRace(c.row), nullptr) << c.name;
        EXPECT_EQ(GameRoadPathTool::instance(), nullptr) << c.name;
        bool found = false;
        for (const std::string& error : logsOf(engine::LogType::Error)) found = found || error.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << (logsOf(engine::LogType::Error).empty() ? "" : logsOf(engine::LogType::Error)[0]);
    }
}

}  // namespace
}  // namespace race_tests
