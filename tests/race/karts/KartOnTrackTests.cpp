// Default karts on the generated oval and figure-eight: a lap under the road follower with
// drifts and boosts, wall hits at 45 degrees, a hazard on the road, and bit-identical races
// on recorded inputs, in this process and as kartsim processes.
#include "tests/race/RoadTestGraphs.h"

#include "race/sim/KartRace.h"
#include "race/track/GameRoadPathNode.h"
#include "race/track/TrackGenerator.h"

#include "kart/physics/Kart.h"
#include "kart/physics/KartInput.h"
#include "kart/physics/Wall.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Resources.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace race_tests {
namespace {

using DrovaneKartPhysics::Hazard;
using DrovaneKartPhysics::Kart;
using DrovaneKartPhysics::KartInput;
using engine::Vector3;

// Builds a KartRace on a generated track, steps it 50 times a second and measures the karts
// against the road's geometry and their own speed limits. During a lap a RoadFollower drives its
// kart, while listeners on the kart's events count boosts, wall hits and spins. The repeat tests
// compare whole report texts, so a single differing character fails them. The engine runtime and
// the road tool are shared by the whole process, so a second race within one test has to clear
// both first. Road queries all go in this one direction.
constexpr auto kDir = eRoadDrivingDirection::Forward;

class KartOnTrackTest : public RoadTest {
protected:
    // The root folder is set before any race is built, so that resources are found under the
    // source tree whatever the working directory is.
    void SetUp() override {
        RoadTest::SetUp();
        engine::Resources::setRootFolder(KART_SOURCE_DIR);
    }
    void build(const KartRaceOptions& options) {
        std::string error;
        // gtest's ASSERT macros return from the function they stand in without a value, so this
        // helper has to be void and keeps the error text to itself.
        ASSERT_TRUE(race.build(options, error)) << error;
    }
    // The road's length once round from the finish, by the first branch, and its total
    // absolute turning (radians).
    void measureLoop(float& length, float& turning) const {
        length = 0.0f;
        turning = 0.0f;
        const GameRoadPathNode* finish = race.road()->getFinishNode(kDir);
        const GameRoadPathNode* node = finish;
        // The bound ends the walk on a road that never comes back to the finish, which then fails
        // below instead of hanging.
        for (int i = 0; i < 100000; ++i) {
            const GameRoadPathNode* next = node->graph()->findNode(node->getNextIds(kDir).front());
            length += glm::length(next->position() - node->position());
            const Vector3 a = node->getNextDir(kDir);
            const Vector3 b = next->getNextDir(kDir);
            // The signed angle between two directions on the ground: the first argument is their
            // cross product, the second their dot product. From (0, 0, 1) to (1, 0, 0) that is
            // atan2(1, 0), about 1.571. The absolute value is added up because left and right
            // bends, as on the figure-eight, would otherwise cancel out.
            turning += std::fabs(std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z));
            node = next;
            // Tested after the move, so the walk does not end at its own starting node and the
            // last piece back to the finish is counted.
            if (node == finish) return;
        }
        FAIL() << "the road does not loop";
    }

    // gtest makes a new fixture object for each test, so each test starts with a race that is not
    // yet built.
    KartRace race;
};

class KartLapTest : public KartOnTrackTest, public ::testing::WithParamInterface<const char*> {};

// One followed kart drives a single lap. Its time must lie between a bound that no line on the
// road can beat and a slow limit, and the boost reserve must be seen to fill and to run out.
TEST_P(KartLapTest, AFollowedKartLapsWithinTheBandAndDriftsEarnAndBurnBoosts) {
    build({.track = GetParam(), .karts = 1});
    Kart* k = race.karts()[0];
    RoadFollower* f = race.followers()[0];
    int boostStarts = 0;
    k->boostStartEvent.AddListener([&] { ++boostStarts; });
    int walls = 0;
    k->collisionEnterEvent.AddListener([&](Vector3, Vector3) { ++walls; });
    float highestReserve = 0.0f;
    int burnedOut = 0;  // reserve back to 0 after a boost
    float previousReserve = 0.0f;
    // At most 7500 steps, which are 150 s. The loop ends with the first whole lap, so bestLap()
    // below is the time of that lap.
    for (int i = 0; i < 150 * 50 && f->laps() < 1; ++i) {
        race.step();
        highestReserve = std::max(highestReserve, k->boostReserve);
        // Counts the change from above 0 to 0. Without the previous value, a reserve that merely
        // stays empty would count at every step.
        if (previousReserve > 0.0f && k->boostReserve == 0.0f) ++burnedOut;
        previousReserve = k->boostReserve;
    }
    ASSERT_EQ(f->laps(), 1) << "no whole lap in 150 s";
    float length = 0.0f;
    float turning = 0.0f;
    // A bend driven a distance w inside its centre line is shorter by its angle times w, which is
    // why the turning is needed. One full circle, 6.28 radians, at a half width of 8 saves about
    // 50.
    measureLoop(length, turning);
    // Fastest: the shortest line a half width inside, at the top boost speed all the way.
    // Slowest allowed: 60% of the top speed on the centre line.
    const float fastest = (length - turning * TrackGenerator::kHalfWidth) / (k->maxSpeed + k->boostSpeedAdd);
    const float slowest = length / (0.6f * k->maxSpeed);
    EXPECT_GT(f->bestLap(), fastest) << GetParam();
    EXPECT_LT(f->bestLap(), slowest) << GetParam();
    EXPECT_GE(boostStarts, 2) << "drift boosts in the bends";
    EXPECT_GT(highestReserve, 0.0f);
    EXPECT_GE(burnedOut, 1) << "boosts burn";
    std::printf("[   info   ] %s lap %.2f s (band %.2f..%.2f), %d boosts, %d wall hits\n", GetParam(), f->bestLap(), fastest,
                slowest, boostStarts, walls);
}

INSTANTIATE_TEST_SUITE_P(Tracks, KartLapTest, ::testing::Values("oval", "eight"));

struct WallHitCase {
    float speed;
    float reserve;  // a boost for the top boost speed
};

class KartWallHitTest : public KartOnTrackTest, public ::testing::WithParamInterface<WallHitCase> {};

// Aims a kart at the right-hand wall and follows its sideways distance from the centre line. The
// run goes on for a while after the first hit, so that a second contact would be counted and the
// kart has time to turn away.
TEST_P(KartWallHitTest, At45DegreesTheKartBouncesOffOnceTurningAwayWithoutTunnelling) {
    build({.track = "oval", .karts = 1, .throttle = 1.0f});
    // Removed at once and not at a later step, so that this kart is off the road before the test's
    // own kart is placed. From here on only k is used.
    engine::destroyImmediate(race.karts()[0]->gameObject());
    // On the straight ahead of the start, heading 45 degrees to the right.
    const GameRoadPathNode* node = race.road()->getStartNode(kDir);
    engine::GameObject* go = race.placeKart(0, 0.0f);
    Kart* k = go->getComponent<Kart>();
    auto* input = go->addComponent<KartInput>();
    // This kart gets a plain input in place of a follower, so nothing steers it away from the wall
    // beforehand.
    input->targetAccel = 1.0f;
    const Vector3 along = node->getNextDir(kDir);
    const Vector3 right = glm::normalize(node->getRightDir(kDir));
    // The sum lies at 45 degrees only if both vectors have the same length, which is why right is
    // normalized first.
    const Vector3 heading = glm::normalize(along + right);
    k->rotator->setRotation(engine::Facing(heading, Vector3(0, 1, 0)));
    race.step();
    k->boostReserve = GetParam().reserve;
    // The velocity points along the heading, so the kart starts without any sideways slip.
    k->rb->setVelocity(heading * GetParam().speed);
    int enters = 0;
    float kick = 0.0f;
    k->contactPointCollisionEnterEvent.AddListener([&](engine::ContactPoint, Vector3) { ++enters; });
    float widest = 0.0f;
    int firstHit = -1;
    for (int i = 0; i < 100; ++i) {
        race.step();
        // Only the part of the offset to the right is kept. It measures the distance from the
        // centre line because the road is straight here.
        widest = std::max(widest, glm::dot(k->tr->position() - node->position(), right));
        if (enters > 0 && firstHit < 0) {
            firstHit = i;
            // Kept from the step of the first hit, because later steps may change the value while
            // the kart turns.
            kick = k->wallBounceTurn;
        }
        // 25 more steps are half a second, enough to see the kart's new heading and speed.
        if (firstHit >= 0 && i - firstHit > 25) break;
    }
    ASSERT_GE(firstHit, 0) << "the wall is hit";
    EXPECT_EQ(enters, 1) << "one begin event";
    EXPECT_LT(kick, 0.0f) << "a wall on the right kicks the kart to the left";
    const Vector3 nowHeading = k->rotator->forward();
    EXPECT_LT(glm::dot(nowHeading, right), glm::dot(heading, right)) << "turned away from the wall";
    EXPECT_LE(glm::dot(k->rb->velocity(), right), 1.0f) << "no longer driving into it";
    // The wall's face is a half width out; the box is 0.6 wide each side of the kart's centre.
    EXPECT_LT(widest, TrackGenerator::kHalfWidth) << "no tunnelling";
    // Together with the check above this sets a band for the kart's centre: with a half width of 8
    // it must get past 6.5 but stay short of 8.
    EXPECT_GT(widest, TrackGenerator::kHalfWidth - 1.5f) << "it reached the wall";
}

INSTANTIATE_TEST_SUITE_P(Speeds, KartWallHitTest, ::testing::Values(WallHitCase{20.0f, 0.0f}, WallHitCase{40.0f, 100.0f}));

TEST_F(KartOnTrackTest, SpunOutByAHazardOnTheRoadTheKartRecoversAndFinishes) {
    build({.track = "oval", .karts = 1});
    Kart* k = race.karts()[0];
    RoadFollower* f = race.followers()[0];
    // A block on the kart's lane 60 ahead, taken away once hit (as track objects are).
    const GameRoadPathNode* node = race.road()->getStartNode(kDir);
    for (int i = 0; i < 11; ++i) node = node->graph()->findNode(node->getNextIds(kDir).front());
    engine::GameObject* hazard = engine::GameObject::create("Hazard");
    hazard->transform()->setPosition(node->getPosition(-KartRace::kGridLane, kDir) + Vector3(0, 0.5f, 0));
    hazard->addComponent<engine::BoxCollider>()->setSize({3, 1, 1});
    hazard->addComponent<Hazard>()->spinCount = 2;
    int spins = 0;
    k->spinOutEvent.AddListener([&] {
        // The block goes on the first spin only, but each spin is counted, so a second one would
        // fail the check for exactly one. destroyImmediate would take the object away in the
        // middle of the event call.
        if (++spins == 1) engine::destroy(hazard);
    });
    bool spun = false;
    for (int i = 0; i < 90 * 50 && f->finishPasses() < 1; ++i) {
        race.step();
        // A spin ends again during the run, so having seen it is remembered here. The flag itself
        // must be false after the loop, which shows that the kart has recovered.
        spun = spun || k->spinningOut;
    }
    EXPECT_EQ(spins, 1);
    EXPECT_TRUE(spun);
    EXPECT_FALSE(k->spinningOut);
    EXPECT_GE(f->finishPasses(), 1) << "it reaches the finish";
}

// ---- determinism ----

// A report without the lap times (a replay has no follower to time laps) and its hash line.
std::string withoutLaps(const std::string& report) {
    std::string out;
    size_t at = 0;
    while (at < report.size()) {
        const size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        // Keeping only the kart lines drops the hash line as well, which could not match once the
        // laps are cut. If " lap " is absent, find gives npos and substr keeps the whole line.
        if (line.rfind("kart ", 0) == 0) out += line.substr(0, line.find(" lap ")) + "\n";
        // A last line without a newline makes end npos; at is then set to the size, which ends the
        // loop.
        at = end == std::string::npos ? report.size() : end + 1;
    }
    return out;
}

// One kart's input for one step. It is filled by position in the push_back below, so the order of
// the fields must match.
struct Inputs {
    float accel, brake, steer;
    bool drift, boost;
};

TEST_F(KartOnTrackTest, EightKartsOnRecordedInputsGiveBitIdenticalRaces) {
    constexpr int kSteps = 60 * 50;
    // Record the followers' inputs.
    build({.track = "oval", .karts = 8, .seed = 5});
    // Indexed by kart and then by step. Entry s is what the follower held at the end of step s,
    // and the replay sets it before its own step s.
    std::vector<std::vector<Inputs>> recorded(8);
    for (int s = 0; s < kSteps; ++s) {
        race.step();
        for (size_t i = 0; i < 8; ++i) {
            const RoadFollower* f = race.followers()[i];
            recorded[i].push_back({f->targetAccel, f->targetBrake, f->targetSteer, f->drifting, f->boosting});
        }
    }
    const std::string followed = race.report();
    // Replay them twice, each in a fresh runtime.
    auto replay = [&] {
        // Clears what the race before has left in the process, the fixture's own race included.
        // That is why the followed race's report is taken before the first replay.
        engine::Runtime::instance().reset();
        GameRoadPathTool::clearInstance();
        KartRace again;
        std::string error;
        // The same track, kart count and seed give the same start. With a throttle the karts carry
        // a KartInput, which the recorded values are written to.
        EXPECT_TRUE(again.build({.track = "oval", .karts = 8, .seed = 5, .throttle = 0.0f}, error)) << error;
        std::vector<KartInput*> inputs;
        for (Kart* k : again.karts()) inputs.push_back(k->gameObject()->getComponent<KartInput>());
        // The followers fed the inputs after the step of the frame; so does the replay.
        for (int s = 0; s < kSteps; ++s) {
            for (size_t i = 0; i < 8; ++i) {
                const Inputs& in = recorded[i][static_cast<size_t>(s)];
                inputs[i]->targetAccel = in.accel;
                inputs[i]->targetBrake = in.brake;
                inputs[i]->targetSteer = in.steer;
                inputs[i]->drifting = in.drift;
                inputs[i]->boosting = in.boost;
            }
            again.step();
        }
        return again.report();
    };
    const std::string first = replay();
    const std::string second = replay();
    EXPECT_EQ(first, second);
    // The two replays above are compared whole, hash included. The followed race has lap times
    // that a replay lacks, so here they are cut from both sides.
    EXPECT_EQ(withoutLaps(first), withoutLaps(followed)) << "the replay is the followed race";
    // Eight kart lines and the hash line.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 9);
}

// Returns what kartsim prints to standard output and drops its error output. A successful run is
// returned unaltered, so it can be compared byte for byte; a failed one gets a text added that no
// report contains. Without a pipe the result is empty.
std::string runKartsim(const std::string& args) {
    const std::string command = std::string(KART_KARTSIM) + " " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    // pclose gives the wait status and not the bare exit code: on Linux an exit code of 1 reads as
    // 256. Tests therefore look for the words and not for the number.
    const int status = pclose(pipe);
    if (status != 0) out += "exit status " + std::to_string(status);
    return out;
}

TEST_F(KartOnTrackTest, KartsimProcessesGiveTheSameRaceAsThisProcess) {
    const std::string args = "--track eight --karts 8 --seconds 60 --seed 9";
    const std::string a = runKartsim(args);
    const std::string b = runKartsim(args);
    EXPECT_EQ(a, b);
    build({.track = "eight", .karts = 8, .seed = 9});
    // Track, karts, seconds and seed must stay the same as in the command line above, or the texts
    // differ for that reason alone.
    race.run(60.0f);
    EXPECT_EQ(a, race.report());
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 9) << a;
    // Positions are printed in hexadecimal, so equal texts mean equal values and not merely values
    // that round alike.
    EXPECT_EQ(a.rfind("kart 1 position 0x", 0), 0u) << a;
}

TEST_F(KartOnTrackTest, KartsimRefusesBadOptionsWithStatusOne) {
    for (const char* args : {"--karts 0", "--karts 11", "--track moon", "--seconds -1", "--steer 2", "--bogus 1", "--seed"}) {
        const std::string out = runKartsim(args);
        EXPECT_NE(out.find("exit status"), std::string::npos) << args;
        // A refused command line must not print any kart line, so the options are turned down
        // before a race is reported.
        EXPECT_EQ(out.find("kart "), std::string::npos) << args;
    }
    // The accepted counterpart: two kart lines and the hash line make three newlines.
    const std::string flat = runKartsim("--track flat --karts 2 --seconds 2 --steer 0.5");
    EXPECT_EQ(std::count(flat.begin(), flat.end(), '\n'), 3) << flat;
}

}  // namespace
}  // namespace race_tests
