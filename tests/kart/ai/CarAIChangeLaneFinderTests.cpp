// The lane-position finder on a hand-built straight two-lane road (half width 8, h = 2) and a
// bend, with a fake roster: which cars count as ahead, the combine and the gaps, the choice in
// a list of gaps, the bends and the track objects ahead.
#include "tests/kart/ai/AITestFixture.h"

#include "kart/ai/CarAIChangeLanePositionFinder.h"
#include "kart/input/CarInput.h"
#include "race/track/GameRaceObjectBase.h"
#include "data/GameSettings.h"
#include "engine/core/Random.h"

#include <optional>

namespace ai_tests {
namespace {

using fMinMax = KorvaneHelper::fMinMax;
using Finder = CarAIChangeLanePositionFinder;

// A track object of the test: lane data set by hand, at a fixed position.
struct TestObject final : GameRaceObjectBase {
    // Independent of the lane data, so whoever places an object must keep the two in step, as
    // FinderTest::object does.
    Vector3 at{0.0f};
    engine::Vector3 raceObjectPosition() const override { return at; }
};

// The cars' bands of the tests: lane position ± h with h = 2, whatever the shipped value.
class HalfWidthTwo {
public:
    // Copies the whole settings before changing the one value; the copy is what the destructor
    // puts back.
    HalfWidthTwo() : m_saved(GameSettings::instance()) {
        GameSettings s = m_saved;
        s.m_race.racingCar.halfWidth = 2.0f;
        GameSettings::setInstance(s);
    }
    // The settings are global to the process, so without this the changed width would leak into
    // later tests.
    ~HalfWidthTwo() { GameSettings::setInstance(m_saved); }

private:
    GameSettings m_saved;
};

// Drives the finder with cars and objects placed by node id and lane. The road must be loaded
// first: carAt and object look their node up through GameRoadPathTool::instance(), so a test calls
// straightRoad or loadRoad before either of them.
class FinderTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        m_halfWidth = std::make_unique<HalfWidthTwo>();
    }
    // The width is restored by hand before the base tear-down; left to the member's destructor, it
    // would happen after it.
    void TearDown() override {
        m_halfWidth.reset();
        AITest::TearDown();
    }

    // A computer car on node `nodeId` of the straight at lane position `lane` (its road point,
    // raised by 1), its input racing and its node and count found; in the roster when asked.
    TestCar* carAt(int32_t suid, int32_t nodeId, float lane, bool inRoster = true, float dz = 0.0f) {
        TestCar* car = racingCar(false, suid);
        car->changeLanePosition(lane, true);
        auto* input = dynamic_cast<RacingCarInput*>(car->input());
        input->beginRacing();
        const GameRoadPathNode* node = GameRoadPathTool::instance()->findNode(nodeId);
        // Right is +x on the straight, so the lane is added to x. Node ids start at 1 and stand 5
        // apart: node 12 at lane -3.5 puts the car at x = 96.5, z = 55.
        car->transform()->setPosition(node->position() + Vector3(lane, 1.0f, dz));
        // Must follow the move, because the input finds the car's current node from its position.
        input->updateInput();
        // The bend tests depend on this goal node; a test that needs another offset sets it after
        // carAt, or it would be overwritten here.
        car->ai()->setSteerGoalNextNodeOffset(2);
        if (inRoster) roster.entries.push_back({nullptr, engine::Ref<Car>(car)});
        return car;
    }
    // The straight of 40 nodes along +z (right is +x), finish at its end.
    GameRoadPathTool* straightRoad(float nodeDistance = 5.0f, int32_t splitAt = 0) {
        race_tests::TestGraph g = straight(40);
        // Changes the recorded spacing alone; the nodes themselves stay 5 apart.
        g.file.m_roadPaths.m_nodeDistance = nodeDistance;
        if (splitAt > 0) {
            // Two paths: 1 to splitAt and the rest.
            for (GameRoadPathNode& node : g.file.m_roadPaths.m_nodes) node.m_pathId = node.m_id <= splitAt ? 1 : 2;
            // Drops the single path made by straight() before the two new ones go in. The nodes'
            // path ids set above must agree with them: with splitAt = 14, path 1 holds nodes 1 to
            // 14 and path 2 holds 15 to 40.
            g.file.m_roadPaths.m_gamePaths.clear();
            g.path(race_tests::makePath(1, 1, splitAt, {2}, {})).path(race_tests::makePath(2, splitAt + 1, 40, {}, {1}));
        }
        // straight() lists a node just in the cell it stands in, which would miss a car far to one
        // side. Here the node at x = 100 covers columns 18 to 21, so a car at lane -7 (x = 93,
        // column 18) still finds it.
        withRoadCells(g);
        return loadRoad(g, 1, 40);
    }
    TestObject& object(int32_t nodeId, float lane, fMinMax band, eRaceObjectType type) {
        GameRoadPathTool* road = GameRoadPathTool::instance();
        const GameRoadPathNode* node = road->findNode(nodeId);
        auto o = std::make_unique<TestObject>();
        o->at = node->position() + Vector3(lane, 0.5f, 0.0f);
        o->m_nodeId = nodeId;
        o->m_lastNodeCount = road->getLastNodeCount(nodeId, Dir::Forward);
        o->m_lanePosition = lane;
        // The band is an absolute lane range, not an offset from the lane: an item at lane 4 may
        // have {3, 5}.
        o->m_laneRange = band;
        o->m_objectType = static_cast<int32_t>(type);
        // The road gets a raw pointer while the fixture keeps ownership. Moving the unique_ptr or
        // growing the vector leaves the object where it is, so this pointer and the returned
        // reference stay good.
        road->raceObjectSpace().addRaceObject(o.get());
        objects.push_back(std::move(o));
        return *objects.back();
    }
    static std::vector<fMinMax> gapsOf(std::vector<fMinMax> bands, float halfWidth = 8.0f) {
        std::vector<fMinMax> combined;
        Finder::combineLaneRanges(bands, combined);
        Finder::sortLaneRanges(combined);
        std::vector<fMinMax> gaps;
        Finder::parseEmptyLaneRanges(combined, halfWidth, gaps);
        return gaps;
    }

    std::vector<std::unique_ptr<TestObject>> objects;
    Finder finder;

private:
    std::unique_ptr<HalfWidthTwo> m_halfWidth;
};

void expectRanges(const std::vector<fMinMax>& got, const std::vector<fMinMax>& want, const std::string& what) {
    // Guards the indexing below; a failed ASSERT returns from this helper but does not stop the
    // calling test.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].min, want[i].min) << what << " range " << i;
        EXPECT_FLOAT_EQ(got[i].max, want[i].max) << what << " range " << i;
    }
}

// ---- cars ahead

struct AheadCase {
    const char* what;
    int32_t otherNode;  // 0: the car itself
    float dx, dz;       // the other car's offset on its node
    bool ahead;
};

// The car under test stands on node 10, so node 15 is the last one within five and node 16 the
// first beyond.
const AheadCase kAheadCases[] = {
        {"behind", 8, 1.0f, 0.0f, false},
        {"one node ahead", 11, 1.0f, 0.0f, true},
        {"five nodes ahead", 15, 1.0f, 0.0f, true},
        {"six nodes ahead", 16, 1.0f, 0.0f, false},
        // Same node: 1.4 ahead and 1.4284 aside is a dot of 0.7 (just under in float, not
        // above); 1.45 ahead is above.
        {"same node, dot 0.7", 10, 1.4284f, 1.4f, false},
        {"same node, dot just above 0.7", 10, 1.42828569f, 1.45f, true},
        {"the car itself", 0, 0.0f, 0.0f, false},
};
class AheadTest : public FinderTest, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(AheadTest, CarsAheadAreThoseWithinFiveNodesOrOnTheSameNodeInFront) {
    const AheadCase& c = GetParam();
    {
        ASSERT_NE(straightRoad(), nullptr);
        // This car is in the roster too, so the finder has to skip its own entry; in the last case
        // it is the sole entry.
        TestCar* self = carAt(1, 10, 0.0f, true);
        if (c.otherNode > 0) {
            TestCar* other = carAt(2, c.otherNode, c.dx, true, c.dz);
            // The lane changes after the car has been placed, so lane and position disagree. The
            // expected band {1, 5} is 3 ± 2, taken from the lane position; a band around x = 1
            // would be {-1, 3}.
            other->changeLanePosition(3.0f, true);
            // Checks the set-up: a car that landed on another node could give the right answer for
            // the wrong reason.
            ASSERT_EQ(other->input()->currentNodeId(), c.otherNode) << c.what;
        }
        std::vector<fMinMax> bands;
        EXPECT_EQ(finder.findFrontCarLaneRangesOfThisCar(*self, bands), c.ahead) << c.what;
        if (c.ahead) expectRanges(bands, {{1.0f, 5.0f}}, c.what);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, AheadTest, ::testing::ValuesIn(kAheadCases));

TEST_F(FinderTest, ACarOnABranchThisCarPutAsideIsNotAhead) {
    race_tests::TestGraph g = fork();
    GameRoadPathTool* road = loadRoad(g, 1, 9);
    ASSERT_NE(road, nullptr);
    TestCar* self = carAt(1, 2, 0.0f);
    TestCar* other = carAt(2, 7, 0.0f);
    std::vector<fMinMax> bands;
    // A car further along has the lower count. This holds before both calls, so the second answer
    // can change through the path alone and not through the order of the cars.
    ASSERT_LE(other->input()->lastNodeCount(), self->input()->lastNodeCount());
    EXPECT_TRUE(finder.findFrontCarLaneRangesOfThisCar(*self, bands)) << "path 3 is open";
    road->roadPaths().addAutoSteerExceptionPath(1, 3);
    EXPECT_FALSE(finder.findFrontCarLaneRangesOfThisCar(*self, bands)) << "path 3 put aside";
}

// ---- combining and gaps

struct GapCase {
    const char* what;
    std::vector<fMinMax> bands;
    std::vector<fMinMax> gaps;
};

TEST(FinderGaps, CombinedBandsLeaveGapsWiderThanACarOnTheRoad) {
    // With h = 2 a gap must be wider than 4 to take a car. For the bands {-6, -2} and {2, 6} the
    // pieces left over are 2, 4 and 2 wide, so none is free.
    const HalfWidthTwo h;
    const GapCase cases[] = {
        {"no cars", {}, {}},
        {"touching bands form one", {{-4, 0}, {0, 4}}, {}},
        {"a gap of exactly 2h is not free", {{-4, 0}}, {{0, 8}}},
        {"a gap just over 2h is free", {{-3.9f, 0}}, {{-8, -3.9f}, {0, 8}}},
        // [-8,-6] and [-4,-3] stay apart; [-6.5,1] grows the first to [-8,1], which then holds
        // the second: the edge stays at 1 (the Part's edge = r.max would fall back to -3).
        {"bands the combine left overlapping", {{-8, -6}, {-4, -3}, {-6.5f, 1}}, {{1, 8}}},
        // The player's car on the right verge: no inverted gap past the edge.
        {"a band beyond the right edge", {{-2, 2}, {9, 13}}, {{-8, -2}, {2, 8}}},
        {"only a band beyond the right edge", {{9, 13}}, {{-8, 8}}},
        {"a band beyond the left edge", {{-13, -9}}, {{-8, 8}}},
        {"a band reaching over the left edge", {{-10, -3}}, {{-3, 8}}},
        {"cars on both lanes", {{-6, -2}, {2, 6}}, {}},
    };
    for (const GapCase& c : cases) {
        std::vector<fMinMax> combined;
        Finder::combineLaneRanges(c.bands, combined);
        // Combining leaves the ranges in order of arrival, so they are sorted before the gaps are
        // read from left to right.
        Finder::sortLaneRanges(combined);
        std::vector<fMinMax> gaps;
        Finder::parseEmptyLaneRanges(combined, 8.0f, gaps);
        expectRanges(gaps, c.gaps, c.what);
    }
}

// {-6.5, 1} overlaps {-8, -6} and turns it into {-8, 1}. The merge ends there, although {-4, -3}
// now lies inside the result, so later steps must cope with overlapping ranges.
TEST(FinderGaps, TheCombineMergesIntoTheFirstOverlapOnlyAndKeepsItsInput) {
    const std::vector<fMinMax> input{{-8, -6}, {-4, -3}, {-6.5f, 1}, {5, 6}};
    std::vector<fMinMax> out;
    Finder::combineLaneRanges(input, out);
    expectRanges(out, {{-8, 1}, {-4, -3}, {5, 6}}, "no cascade");
    expectRanges(input, {{-8, -6}, {-4, -3}, {-6.5f, 1}, {5, 6}}, "input unchanged");
    // Two ranges share the min -4; they must keep their input order, which calls for a stable
    // sort.
    std::vector<fMinMax> sorted{{5, 6}, {-4, -3}, {-4, 2}, {-8, 1}};
    Finder::sortLaneRanges(sorted);
    expectRanges(sorted, {{-8, 1}, {-4, -3}, {-4, 2}, {5, 6}}, "by min, equal mins in order");
}

// ---- choosing

struct ChoiceCase {
    const char* what;
    std::vector<fMinMax> gaps;
    float current;
    bool smooth;
    float lo, hi;  // the result lies in [lo, hi]
};

// The gap {2, 8} has its centre at 5 and shrinks by h to [4, 6]. From lane -7 a draw there is 11
// to 13 away, so smoothing replaces it by a step of 6 and gives exactly -1. From lane 0 the
// centres -5 and 5 are equally near, and the first in the list wins.
TEST(FinderChoice, TheNearestGapShrunkByHGivesTheDrawAndFarMovesAreCut) {
    const HalfWidthTwo h;
    const ChoiceCase cases[] = {
        {"nearest centre, first of equals", {{-8, -2}, {2, 8}}, 0.0f, true, -6, -4},
        {"nearest centre", {{-8, -2}, {2, 8}}, 1.0f, true, 4, 6},
        {"the shrink", {{0, 8}}, 4.0f, true, 2, 6},
        {"cut to the right", {{2, 8}}, -7.0f, true, -1, -1},
        {"cut to the left", {{-8, -2}}, 7.0f, true, 1, 1},
        {"no cut without smoothing", {{2, 8}}, -7.0f, false, 4, 6},
    };
    for (const ChoiceCase& c : cases) {
        // The result is a random draw, so the bounds are checked over many seeds.
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            engine::Random::seed(seed);
            std::vector<fMinMax> gaps = c.gaps;
            // 99 lies outside the expected ranges, so a call that returned true without writing
            // the lane would fail.
            float lane = 99.0f;
            ASSERT_TRUE(Finder::getLanePosition(&gaps, c.current, c.smooth, lane)) << c.what;
            EXPECT_GE(lane, c.lo - 1e-5f) << c.what << " seed " << seed;
            EXPECT_LE(lane, c.hi + 1e-5f) << c.what << " seed " << seed;
        }
    }
    // A null list and an empty one are treated alike: the answer is false and the lane is
    // overwritten with 0, so the caller's old value is lost.
    std::vector<fMinMax> none;
    float lane = 5.0f;
    EXPECT_FALSE(Finder::getLanePosition(nullptr, 1.0f, true, lane));
    EXPECT_EQ(lane, 0.0f);
    lane = 5.0f;
    EXPECT_FALSE(Finder::getLanePosition(&none, 1.0f, true, lane));
    EXPECT_EQ(lane, 0.0f);
}

TEST(FinderChoice, DrawsFollowTheSeedAndSpreadOverTheShrunkGap) {
    const HalfWidthTwo h;
    // Shrinks to [1, 6]. From lane 2 the longest move is 4, so no cut distorts the spread.
    std::vector<fMinMax> gaps{{-1, 8}};
    const auto draws = [&](uint64_t seed) {
        // Seeding inside the lambda restarts the sequence, which is what makes two runs with seed
        // 5 comparable.
        engine::Random::seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            float lane = 0.0f;
            Finder::getLanePosition(&gaps, 2.0f, true, lane);
            out.push_back(lane);
        }
        return out;
    };
    const std::vector<float> a = draws(5);
    EXPECT_EQ(a, draws(5)) << "the same seed, the same draws";
    EXPECT_NE(a, draws(6));
    EXPECT_GE(*std::min_element(a.begin(), a.end()), 1.0f);
    EXPECT_LE(*std::max_element(a.begin(), a.end()), 6.0f);
    // The outermost 0.5 at either end is a tenth of the range, so 200 even draws would hardly miss
    // it.
    EXPECT_LT(*std::min_element(a.begin(), a.end()), 1.5f) << "the whole shrunk gap is reached";
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 5.5f);
}

TEST_F(FinderTest, WithNoCarAheadTheAnswerIsNoListAndTheLaneStays) {
    ASSERT_NE(straightRoad(), nullptr);
    TestCar* self = carAt(1, 10, -3.0f);
    carAt(2, 17, -3.0f);  // seven nodes ahead
    // No car ahead gives a null pointer, which is not the same answer as a list without gaps.
    EXPECT_EQ(finder.findEmptyLaneRangesToAvoidOtherCars(*self), nullptr);
    float lane = 7.0f;
    EXPECT_FALSE(finder.getLanePositionToAvoidOtherCars(*self, lane));
    // On failure the lane becomes 0, not the car's own -3: the caller must look at the returned
    // value before using the lane.
    EXPECT_EQ(lane, 0.0f);
    // Two nodes ahead with the band (-5.5, -1.5). The piece to its left is 2.5 wide, too narrow
    // for a car, so the right side alone is free.
    carAt(3, 12, -3.5f);
    ASSERT_TRUE(finder.getLanePositionToAvoidOtherCars(*self, lane));
    // The gap right of the car ahead, (-1.5, 8), shrunk by h; 9 at most from -3: no cut.
    EXPECT_GE(lane, 0.5f - 1e-5f) << "right of the car ahead, whole width clear";
    EXPECT_LE(lane, 6.0f + 1e-5f);
}

// ---- bends

struct BendCase {
    const char* what;
    eRoadCorner corner;
    std::vector<float> carsAhead;  // lanes of cars two nodes ahead
    float current;
    bool found;
    float lo, hi;
    // A second permitted result, for cases where some draws are cut and others are not.
    std::optional<float> orExactly;  // the cut
};

// A bend limits the gaps to its inside half before they are shrunk: on a right bend [0, 8] becomes
// [2, 6]. From lane -7, draws up to 3 are at most 10 away and stand, while longer moves become a
// step of 6 to -1. With cars at -6 and -2 the bands fill [-8, 0], which leaves a left bend
// nothing.
const BendCase kBendCases[] = {
        {"right, no car: h to half width − h", eRoadCorner::Right, {}, 3.0f, true, 2, 6, {}},
        {"right, no car, far: or the 6-unit cut", eRoadCorner::Right, {}, -7.0f, true, 2, 3, -1.0f},
        {"left, no car", eRoadCorner::Left, {}, -3.0f, true, -6, -2, {}},
        {"right with a car on the left", eRoadCorner::Right, {-4.0f}, 3.0f, true, 2, 6, {}},
        {"left with a car on the right", eRoadCorner::Left, {4.0f}, -3.0f, true, -6, -2, {}},
        // The cars fill the left half: the one gap lies wholly right of the centre.
        {"left, the only gap right of the centre", eRoadCorner::Left, {-6.0f, -2.0f}, -2.0f, false, 0, 0, {}},
        {"None", eRoadCorner::None, {}, 0.0f, false, 0, 0, {}},
        {"Crossing", eRoadCorner::Crossing, {}, 0.0f, false, 0, 0, {}},
};
class BendTest : public FinderTest, public ::testing::WithParamInterface<BendCase> {};

TEST_P(BendTest, BendsKeepTheInsideHalf) {
    const BendCase& c = GetParam();
    {
        ASSERT_NE(straightRoad(), nullptr);
        TestCar* self = carAt(1, 10, c.current);
        int32_t suid = 2;
        // Node 12 is within the five nodes that count as ahead of node 10.
        for (const float lane : c.carsAhead) carAt(suid++, 12, lane);
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            engine::Random::seed(seed);
            float lane = 99.0f;
            EXPECT_EQ(finder.getCornerLanePosition(*self, c.corner, lane), c.found) << c.what;
            if (!c.found) {
                EXPECT_EQ(lane, 0.0f) << c.what;
                // The range below applies to a lane that was found; without one, the lane must be
                // 0.
                continue;
            }
            // An exact comparison works here because -7 + 6 has no rounding in float.
            if (c.orExactly && lane == *c.orExactly) continue;
            EXPECT_GE(lane, c.lo - 1e-5f) << c.what;
            EXPECT_LE(lane, c.hi + 1e-5f) << c.what;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, BendTest, ::testing::ValuesIn(kBendCases));

TEST_F(FinderTest, ABendWithoutANodeAheadFindsNothing) {
    ASSERT_NE(straightRoad(), nullptr);
    TestCar* self = carAt(1, 39, 0.0f);
    // Set after carAt, which sets 2. Node 39 + 5 is 44, and the road ends at node 40.
    self->ai()->setSteerGoalNextNodeOffset(5);  // past the road's end
    float lane = 3.0f;
    // A right bend is found elsewhere on this road, so the failure here comes from the lack of a
    // goal node.
    EXPECT_FALSE(finder.getCornerLanePosition(*self, eRoadCorner::Right, lane));
    EXPECT_EQ(lane, 0.0f);
}

// ---- track objects

TEST_F(FinderTest, AnObstacleNextToAnItemMakesAnObstacleGroupThreeApartTheCarTakesTheItem) {
    ASSERT_NE(straightRoad(), nullptr);
    TestCar* self = carAt(1, 10, 4.0f);
    setSpeed(self, 300.0f, 400.0f);  // the look-ahead at its maximum
    object(16, 4.0f, {3.5f, 4.5f}, eRaceObjectType::Item);
    // One id from the item, so it decides the group although the item is nearer. The pieces
    // outside the two bands are 1 and 3.5 wide, too narrow for a car, which leaves the gap between
    // them.
    TestObject& obstacle = object(17, -4.0f, {-7.0f, -1.0f}, eRaceObjectType::Obstacle);
    float lane = 0.0f;
    ASSERT_TRUE(finder.getRaceObjectLanePosition(*self, lane));
    EXPECT_EQ(finder.groupType(), eRaceObjectType::Obstacle);
    EXPECT_EQ(finder.closestRaceObjects().size(), 2u);
    // The gap between the obstacle and the item, (-1, 3.5), shrunk: [1, 1.5]; no smoothing.
    EXPECT_GE(lane, 1.0f - 1e-5f);
    EXPECT_LE(lane, 1.5f + 1e-5f);

    // Changes the id alone; the position and the node count stay. At three ids from the item the
    // obstacle is still in the group but no longer turns it into an obstacle group.
    obstacle.m_nodeId = 19;
    ASSERT_TRUE(finder.getRaceObjectLanePosition(*self, lane));
    EXPECT_EQ(finder.groupType(), eRaceObjectType::Item);
    EXPECT_EQ(finder.closestRaceObjects().size(), 2u) << "three apart still joins";
    EXPECT_FLOAT_EQ(lane, 4.0f) << "onto the item";
}

struct ObjectCase {
    const char* what;
    float speed;
    bool on;
    fMinMax band;
    float lane;
    int32_t nodeId;
    bool putAside;
    bool found;
    float expected;
};

// The road's half width is 8. The band {7, 10} still reaches onto the road, so the item is kept,
// but its lane 9 lies outside and the centre is taken instead. {8.5, 10} does not touch the road
// and is dropped. Node 12, two ahead of the car, is closer than the minimum.
const ObjectCase kObjectCases[] = {
        {"an item ahead", 300.0f, true, {3, 5}, 4.0f, 16, false, true, 4.0f},
        {"an item outside the node's width: the centre", 300.0f, true, {7, 10}, 9.0f, 16, false, true, 0.0f},
        {"a car at rest keeps none", 0.0f, true, {3, 5}, 4.0f, 16, false, false, 0.0f},
        {"off", 300.0f, false, {3, 5}, 4.0f, 16, false, false, 0.0f},
        {"a band wholly off its node", 300.0f, true, {8.5f, 10}, 9.0f, 16, false, false, 0.0f},
        {"closer than the minimum", 300.0f, true, {3, 5}, 4.0f, 12, false, false, 0.0f},
        {"behind", 300.0f, true, {3, 5}, 4.0f, 8, false, false, 0.0f},
        {"on a path put aside", 300.0f, true, {3, 5}, 4.0f, 16, true, false, 0.0f},
};
class ObjectTest : public FinderTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectTest, ObjectsAheadAreKeptByReachStateBandAndPath) {
    const ObjectCase& c = GetParam();
    {
        // Splitting at node 14 puts the object on node 16 on path 2 while the car on node 10 is on
        // path 1, so path 2 can be put aside without touching the car's own.
        GameRoadPathTool* road = straightRoad(5.0f, 14);
        ASSERT_NE(road, nullptr);
        TestCar* self = carAt(1, 10, 0.0f);
        setSpeed(self, c.speed, 400.0f);
        TestObject& o = object(c.nodeId, c.lane, c.band, eRaceObjectType::Item);
        o.m_isOn = c.on;
        if (c.putAside) road->roadPaths().addAutoSteerExceptionPath(1, 2);
        float lane = 99.0f;
        // An expected lane of 0 can mean the centre of the road or nothing found; the returned
        // value tells the two apart.
        EXPECT_EQ(finder.getRaceObjectLanePosition(*self, lane), c.found) << c.what;
        EXPECT_FLOAT_EQ(lane, c.expected) << c.what;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, ObjectTest, ::testing::ValuesIn(kObjectCases));

struct ReachCase {
    const char* what;
    float nodes;  // the look-ahead wanted
    // 0 keeps the road in one path; 14 puts the object's node 22 on a path other than the car's.
    int32_t splitAt;
    bool found;
};
// Node spacing 10 on the record: the straight-line distance of 12 nodes (60) then fits in a
// look-ahead of 7 nodes (70) but not of 5 (50).
const ReachCase kReachCases[] = {
    {"another path within the distance", 7.0f, 14, true},
    {"another path beyond the distance", 5.0f, 14, false},
    {"the car's own path within the distance", 7.0f, 0, false},
};
class ReachTest : public FinderTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, BeyondTheLookAheadOnlyAnotherPathWithinTheDistanceCounts) {
    const auto& s = GameSettings::instance().carAI().goal.changeLane;
    const ReachCase& c = GetParam();
    {
        ASSERT_NE(straightRoad(10.0f, c.splitAt), nullptr);
        TestCar* self = carAt(1, 10, 0.0f);
        // Divides by the shipped multiplier, so the look-ahead comes out at c.nodes whatever the
        // settings hold.
        setSpeed(self, c.nodes / s.raceObjectBoundarySpeedMultiplier, 400.0f);
        // Twelve nodes ahead, beyond both look-aheads when counted in nodes, so it can be kept
        // through the distance rule alone.
        object(22, 4.0f, {3, 5}, eRaceObjectType::Item);
        float lane = 0.0f;
        EXPECT_EQ(finder.getRaceObjectLanePosition(*self, lane), c.found) << c.what;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, ReachTest, ::testing::ValuesIn(kReachCases));

TEST_F(FinderTest, KeptObjectsComeNearestFirstAndTheNearestNonObstacleGivesTheLane) {
    ASSERT_NE(straightRoad(), nullptr);
    TestCar* self = carAt(1, 10, 0.0f);
    setSpeed(self, 300.0f, 400.0f);
    // Added as far, near, middle, so the expected order cannot come from the order of insertion.
    TestObject& far = object(18, -5.0f, {-6, -4}, eRaceObjectType::Assist);
    TestObject& near = object(14, 3.0f, {2, 4}, eRaceObjectType::Item);
    TestObject& middle = object(16, -2.0f, {-3, -1}, eRaceObjectType::Item);
    float lane = 0.0f;
    ASSERT_TRUE(finder.getRaceObjectLanePosition(*self, lane));
    ASSERT_EQ(finder.findRaceObjects().size(), 3u);
    EXPECT_EQ(finder.findRaceObjects()[0], &near);
    EXPECT_EQ(finder.findRaceObjects()[1], &middle);
    EXPECT_EQ(finder.findRaceObjects()[2], &far);
    // Node 16 is two ids from the nearest object on node 14 and joins it; node 18 is four away and
    // stays out, though it is still among the found objects.
    ASSERT_EQ(finder.closestRaceObjects().size(), 2u) << "within 3 ids of the nearest";
    EXPECT_FLOAT_EQ(lane, 3.0f);
}

TEST_F(FinderTest, AnObstacleGroupWithNoGapFindsNothing) {
    ASSERT_NE(straightRoad(), nullptr);
    TestCar* self = carAt(1, 10, 0.0f);
    setSpeed(self, 300.0f, 400.0f);
    // The two bands reach the road's edges and leave (-1, 1) between them, 2 wide where a car
    // needs more than 4.
    object(15, -4.0f, {-8, -1}, eRaceObjectType::Obstacle);
    object(16, 4.0f, {1, 8}, eRaceObjectType::Obstacle);
    float lane = 5.0f;
    EXPECT_FALSE(finder.getRaceObjectLanePosition(*self, lane));
    EXPECT_EQ(lane, 0.0f);
}

}  // namespace
}  // namespace ai_tests
