// The race states as recorded sequences of roster, scene, camera, UI and server calls: a
// campaign race, the tutorial, the result answer's branches, the switches that are ignored or
// unknown, states without their argument, a failed result answer and the stop routine.
#include "tests/race/flow/RaceFlowWorld.h"

#include "race/flow/RaceStateMachine.h"

#include "kart/physics/Kart.h"

#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"

#include "engine/core/Log.h"
#include "engine/input/ScriptedInput.h"
#include "kart/input/PlayerCarInput.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace race_flow_tests {
namespace {

// Drives a race scene step by step and judges its state machine by the flow log and the current
// state. A test builds the world, then lets stepUntil carry the flow forward or forces a switch
// with post. The tests read the state straight after post without a step, so they rely on a
// message with delay 0 being handled inside the call. Many checks compare the positions of two log
// lines, which proves an order of calls and not their timing. The log keeps growing through a
// test, so some tests clear it before the part they look at.
void post(eRaceState state, KorvaneHelper::Args args = {}) {
    GameMsgHelper::getInstance()->add(std::make_unique<SetRaceStateMsg>(state, std::move(args)), 0.0f);
}

// The lines' positions in the log, in order; -1 for a line not there.
std::vector<std::string> machineLines() { return RaceFlowLog::calls("machine"); }

// Gives the first match, and lines.size() for an absent line, an index past every real one. In an
// EXPECT_LT of two indices a missing left line therefore fails the check, while a missing right
// line counts as coming last. Comparing an index with size() tests for presence alone.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class RaceStateTest : public RaceFlowWorld {
protected:
    // Puts the car on autopilot, enters the race and takes the first step, after which the state
    // machine has to exist. Callers wrap this in ASSERT_TRUE, because they go on to use
    // scene->stateMachine() without a null check.
    bool build(int32_t raceId) {
        autopilot();
        if (!enterRace(raceId)) return false;
        buildRoots(raceId);
        step();
        return scene->stateMachine() != nullptr;
    }
    // Steps until the UI has finished its result table or the time limit is reached. On a timeout
    // it records the failure itself, with the end of the log, so the caller's ASSERT_TRUE only has
    // to stop the test.
    bool runToResult(float seconds = 400.0f) {
        if (stepUntil([this] { return ui->isResultDone(); }, seconds)) return true;
        std::string tail;
        const auto& lines = RaceFlowLog::lines();
        // The size is compared before the subtraction because size_t would wrap round below zero.
        // A log of 40 lines is printed from index 15, one of 10 lines from index 0.
        for (size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
        ADD_FAILURE() << "no result table; the flow's last lines:\n" << tail;
        return false;
    }
};

TEST_F(RaceStateTest, ACampaignRaceRunsFromIntroToResult) {
    // Seeded before the race is built, so that draws from this generator during building and
    // racing start from a fixed point.
    engine::Random::seed(7);
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::CountDown; }, 10.0f));
    EXPECT_EQ(RaceHelper::instance()->lapTime(), 0.0f);
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::Racing; }, 10.0f));
    ASSERT_TRUE(runToResult());
    const std::vector<std::string> machine = machineLines();
    // The single-device flow: Intro, CountDown, Racing, Finish, ResultEvent, Result.
    std::vector<std::string> begins;
    for (const std::string& line : machine) {
        // rfind with position 0 is a test for a prefix. The prefix has 14 characters, so "machine
        // begin Intro" leaves "Intro".
        if (line.rfind("machine begin ", 0) == 0) begins.push_back(line.substr(14));
    }
    // Race 1 has a story: Event comes between the intro and the countdown.
    const std::vector<std::string> flow = {"Intro", "Event", "CountDown", "Racing", "Finish", "ResultEvent", "Result"};
    // The whole list is compared, so a state entered twice or an extra state fails just as a wrong
    // order does.
    EXPECT_EQ(begins, flow);

    const std::vector<std::string> calls = RaceFlowLog::calls();
    // Each case's calls in the order the cases make them.
    const auto at = [&](const std::string& line) { return indexOf(calls, line); };
    EXPECT_LT(at("machine begin Intro"), at("roster beginIntro"));
    EXPECT_LT(at("roster beginIntro"), at("scene beginIntro"));
    EXPECT_LT(at("scene beginIntro"), at("ui loadIntroRacerProfiles"));
    EXPECT_LT(at("machine end Intro"), at("ui destroyIntroProfiles"));
    EXPECT_LT(at("roster beginCountDown"), at("ui beginCountDown"));
    EXPECT_LT(at("roster endCountDown"), at("ui destroyStartRpm"));
    EXPECT_LT(at("ui destroyStartRpm"), at("ui destroyCountDown"));
    EXPECT_LT(at("camera beginRacing"), at("scene beginRacing"));
    EXPECT_LT(at("scene beginRacing"), at("ui beginRacing 1"));
    EXPECT_LT(at("roster endRacing"), at("camera endRacing"));
    EXPECT_LT(at("camera endRacing"), at("ui endRacing"));
    EXPECT_LT(at("ui endRacing"), at("scene endRacing"));
    EXPECT_LT(at("roster beginFinish"), at("ui beginFinish"));
    // A check for presence only: no order is asked of this call against the roster and the UI.
    EXPECT_LT(at("camera beginFinish"), calls.size());
    EXPECT_LT(at("server GetRaceResult"), at("machine begin Result"));
    EXPECT_LT(at("roster beginResult"), at("scene beginResult"));
    // Every car's finish record is in before the race closes, with the road's length.
    const auto finish = RaceFlowLog::calls("server FinishRace");
    // A single call carries the records of all the cars; one call for each car would give eight
    // lines here.
    ASSERT_EQ(finish.size(), 1u);
    const float length = GameRoadPathTool::instance()->getTotalLength(eRoadDrivingDirection::Forward);
    char expected[96];
    // The two lines are compared as text, so the length must be printed with the same single
    // decimal as in the recorded line.
    std::snprintf(expected, sizeof(expected), "server FinishRace roadLength %.1f records 8", static_cast<double>(length));
    EXPECT_EQ(finish[0], expected);
    // The result table: the race, eight places, the rewards, the result.
    const auto& table = ui->tableLines();
    // The race line, eight places and the result line make ten. Reward lines come in between, so
    // the result is read with back() and not by a fixed index.
    ASSERT_GE(table.size(), 10u);
    EXPECT_EQ(table[0], "race 1 Campaign map 1 Forward cars 8");
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(table[static_cast<size_t>(i)].rfind("place " + std::to_string(i) + " car ", 0), 0u);
    EXPECT_EQ(table.back().rfind("result ", 0), 0u);
}

// Reads the lap time at three points: on entering Racing, after some driving, and twice in Result,
// where it must stand still.
TEST_F(RaceStateTest, TheClockRunsOnlyInRacingAndFinish) {
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::Racing; }, 10.0f));
    EXPECT_EQ(RaceHelper::instance()->lapTime(), 0.0f);
    // A step is 0.02 s, so 50 steps make one second. The tolerance takes up the float rounding of
    // the repeated additions.
    step(50);
    EXPECT_NEAR(RaceHelper::instance()->lapTime(), 1.0f, 1e-3f);
    ASSERT_TRUE(runToResult());
    const float atResult = RaceHelper::instance()->lapTime();
    step(20);
    // Compared exactly, since a stopped clock adds nothing at all.
    EXPECT_EQ(RaceHelper::instance()->lapTime(), atResult);
}

// Here the switch to Result happens while the begin of ResultEvent is still running. The log must
// show the end of ResultEvent right after its begin, then Result, and no second end once the outer
// begin returns.
TEST_F(RaceStateTest, TheTutorialPostsResultInsideResultEventsBegin) {
    autopilot();
    // The tutorial flag is up before the login and before the roots are built, and this test does
    // not go through enterRace.
    StartUpPlatform::instance().setTutorialRunning(true);
    login();
    buildRoots(900);
    step();
    ASSERT_NE(scene->stateMachine(), nullptr);
    ASSERT_TRUE(runToResult());
    const std::vector<std::string> machine = machineLines();
    std::string all;
    for (const std::string& line : machine) all += line + "\n";
    EXPECT_EQ(std::count(machine.begin(), machine.end(), "machine end ResultEvent"), 1) << all;
    const size_t begin = indexOf(machine, "machine begin ResultEvent");
    // Guards the three indexed reads below. If the begin line is missing, begin equals size() and
    // the test stops here instead of reading past the end.
    ASSERT_LT(begin + 3, machine.size()) << all;
    EXPECT_EQ(machine[begin + 1], "machine end ResultEvent");
    EXPECT_EQ(machine[begin + 2], "machine begin Result");
    EXPECT_EQ(machine[begin + 3], "machine result Completed");
    EXPECT_EQ(state(), eRaceState::Result);
    EXPECT_EQ(RaceFlowLog::calls("server TutorialFinishRace").size(), 1u);
    // The tutorial reports its finish by its own server call, and the ordinary one must not be
    // sent beside it.
    EXPECT_TRUE(RaceFlowLog::calls("server FinishRace").empty());
    // No result request from the result event in the tutorial (the windows ask theirs).
    const auto calls = RaceFlowLog::calls();
    EXPECT_LT(indexOf(calls, "machine begin Result"), indexOf(calls, "server GetRaceResult isRewardMulti"));
}

// Calls decide directly on made-up answers, with no scene or race behind it.
TEST(RaceResultAnswer, TheMissionsDecideTheResultEvent) {
    using Case = RaceStateResultEventCase;
    struct Row {
        Case::Answer answer;
        Case::eNext next;
    };
    // While not all missions are clear, the count for this race decides: 2 of 2 is a success, 1 of
    // 2 a fail. Once all are clear, the last number decides: 1 newly cleared mission still gives
    // the success banner, 0 goes on to Completed.
    const Row rows[] = {
        {{false, false, 2, 0, 0}, Case::eNext::Completed},      // no race record
        {{true, false, 2, 2, 1}, Case::eNext::MissionSuccess},  // every mission counted this race
        {{true, false, 2, 1, 1}, Case::eNext::MissionFail},     // one of two
        {{true, false, 2, 0, 0}, Case::eNext::MissionFail},
        {{true, true, 2, 2, 1}, Case::eNext::MissionSuccess},   // all clear now, one newly
        {{true, true, 2, 2, 0}, Case::eNext::Completed},        // cleared before
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Case::decide(r.answer), r.next) << r.answer.hasLocalRace << r.answer.isAllClearMission << r.answer.missionCount
                                                   << r.answer.newCurClearCount << r.answer.newClearCount;
    }
}

TEST_F(RaceStateTest, TheMissionBannerLeadsToResultAfterASecond) {
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::CountDown; }, 10.0f));
    RaceFlowLog::clear();
    scene->beginMissionResultEvent(false);
    step(40);
    // 40 steps are 0.8 s and the 15 that follow make 1.1 s, so the two checks lie on either side
    // of the one-second wait.
    EXPECT_NE(state(), eRaceState::Result);
    step(15);
    EXPECT_EQ(state(), eRaceState::Result);
    EXPECT_EQ(RaceFlowLog::calls("machine result"), (std::vector<std::string>{"machine result Fail"}));
}

TEST_F(RaceStateTest, IgnoredAndUnknownSwitchesChangeNothing) {
    ASSERT_TRUE(build(1));
    ASSERT_EQ(state(), eRaceState::Intro);
    RaceFlowLog::clear();
    // The machine is already in Intro, so this post must leave no line at all, not even an end and
    // a new begin.
    post(eRaceState::Intro);
    EXPECT_TRUE(RaceFlowLog::calls("machine").empty());
    // Called on the machine itself with a key that no state has; the refusal shows as a logged
    // error and an unchanged state.
    scene->stateMachine()->setCase(42);
    EXPECT_TRUE(logged(engine::LogType::Error, "Error setCase, not exist key : 42"));
    EXPECT_EQ(state(), eRaceState::Intro);
    // Reward is there and never entered by the flow; FinishEvent is there too.
    EXPECT_TRUE(scene->stateMachine()->existKey(static_cast<int32_t>(eRaceState::Reward)));
    EXPECT_TRUE(scene->stateMachine()->existKey(static_cast<int32_t>(eRaceState::FinishEvent)));
}

TEST_F(RaceStateTest, RacingAndResultWithoutTheirArgumentReadGoodAndCompleted) {
    ASSERT_TRUE(build(1));
    RaceFlowLog::clear();
    // Posted from Intro with no argument, which skips the event and the countdown. The UI must
    // still get the same call as in the campaign race above.
    post(eRaceState::Racing);
    EXPECT_EQ(state(), eRaceState::Racing);
    const auto racing = RaceFlowLog::calls("ui beginRacing");
    EXPECT_EQ(racing, (std::vector<std::string>{"ui beginRacing 1"}));
    // An argument is given here but not accepted, so Result falls back to Completed and logs its
    // error.
    post(eRaceState::Result, {42});
    EXPECT_EQ(RaceFlowLog::calls("machine result"), (std::vector<std::string>{"machine result Completed"}));
    const auto errors = logsOf(engine::LogType::Error);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) { return e.find("Racing needs") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) { return e.find("Result needs") != std::string::npos; }));
}

TEST_F(RaceStateTest, AFailedResultAnswerLeavesTheRaceInResultEvent) {
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::Racing; }, 10.0f));
    step(25);
    // The player has no finish record yet: GetRaceResult answers an error.
    post(eRaceState::ResultEvent);
    EXPECT_EQ(state(), eRaceState::ResultEvent);
    EXPECT_EQ(RaceFlowLog::calls("server GetRaceResult failed").size(), 1u);
    // Two seconds, longer than the banner's one-second wait, so a delayed switch to Result would
    // show.
    step(100);
    EXPECT_EQ(state(), eRaceState::ResultEvent);
}

// The stop is started by hand in the middle of the race and has to end by itself, with the switch
// to ResultEvent coming after the stop is done.
TEST_F(RaceStateTest, TheStopRoutineBrakesToADriftStopThenResultEvent) {
    ASSERT_TRUE(build(1));
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::Racing; }, 10.0f));
    // Four seconds of driving, so that the kart has speed to brake away.
    step(200);
    post(eRaceState::FinishEvent);
    EXPECT_EQ(state(), eRaceState::FinishEvent);
    EXPECT_EQ(RaceFlowLog::calls("roster beginFinishEvent").size(), 1u);
    DrovaneKartPhysics::Kart* kart = RaceHelper::instance()->playerCar()->kart();
    // With no reverse speed, a brake that stays on cannot drive the kart backwards once it stands.
    EXPECT_EQ(kart->maxReverseSpeed, 0.0f);
    EXPECT_FLOAT_EQ(kart->maxDriftAngle, 0.7f);
    ASSERT_TRUE(stepUntil([this] { return state() != eRaceState::FinishEvent; }, 30.0f));
    EXPECT_EQ(RaceFlowLog::calls("scene stopRoutine done").size(), 1u);
    EXPECT_TRUE(kart->isFreeze());
    EXPECT_EQ(kart->brakeInput(), 1.0f);
    const auto calls = RaceFlowLog::calls();
    EXPECT_LT(indexOf(calls, "scene stopRoutine done"), indexOf(calls, "machine begin ResultEvent"));
    // Makes sure that the later line of the check above is really there, as an absent one would
    // have counted as last.
    EXPECT_LT(indexOf(calls, "machine begin ResultEvent"), calls.size());
}

// Does not use build(), because that switches the autopilot on, and here the keys must be what
// steers the car.
TEST_F(RaceStateTest, ThePlayersControlsFollowTheKeysFromRacing) {
    if (!enterRace(1)) FAIL() << "no race";
    buildRoots(1);
    step();
    // The race reads the keys itself: the input manager's standard input is off.
    ASSERT_TRUE(scene->m_inputManager.get());
    EXPECT_FALSE(scene->m_inputManager->enableStandardInput);
    ASSERT_TRUE(stepUntil([this] { return state() == eRaceState::Racing; }, 10.0f));
    auto& keys = engine::ScriptedInput::instance();
    keys.keyDown(engine::KeyCode::LeftArrow).keyDown(engine::KeyCode::Space).keyDown(engine::KeyCode::LeftShift);
    step(10);
    EXPECT_LT(ui->steer(), 0.0f);
    EXPECT_TRUE(ui->isDrifting());
    EXPECT_TRUE(ui->isBoosting());
    // The UI values alone would not prove that the keys reach the car, so the car's own input is
    // read too. The cast gives null if another kind of input drives the car.
    auto* input = dynamic_cast<PlayerCarInput*>(RaceHelper::instance()->playerCar()->input());
    ASSERT_NE(input, nullptr);
    EXPECT_LT(input->steer(), 0.0f);
    keys.keyUp(engine::KeyCode::LeftArrow).keyUp(engine::KeyCode::Space).keyUp(engine::KeyCode::LeftShift);
    // The keys get 0.6 s to wear off, after which the steering must be back at exactly 0.
    step(30);
    EXPECT_EQ(ui->steer(), 0.0f);
    EXPECT_FALSE(ui->isDrifting());
    EXPECT_FALSE(ui->isBoosting());
}

}  // namespace
}  // namespace race_flow_tests
