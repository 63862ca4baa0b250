/*
 * Runs a race phase by phase: as a state begins or ends, its case passes the change on to the
 * roster, the scene, the camera and the UI root. The cases hold no data of their own and look
 * their partners up when needed, so what one phase hands to the next travels as message arguments.
 * Racing and Finish also update the roster every frame. Finish reports the race to the server, and
 * ResultEvent asks for the outcome and from it chooses between the mission banner and going
 * straight to Result.
 */
#include "race/flow/RaceStateMachine.h"

#include "race/flow/RaceFlowLog.h"
#include "race/flow/RaceHelper.h"
#include "race/flow/RaceScene.h"

#include "race/track/GameRoadPathTool.h"

#include "kart/car/RacingCar.h"
#include "kart/view/GameKartCamera.h"

#include "ui/common/GameUIHelper.h"

#include "server/GameServer.h"
#include "server/protocols/RaceProtocols.h"

#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameSceneTargets.h"
#include "game/StartUpPlatform.h"

#include "data/GameTableHelper.h"
#include "data/RaceTable.h"

#include "foundation/Logx.h"

#include <cstdio>
#include "foundation/SystemHelper.h"
#include "foundation/UIScene.h"
#include "foundation/WorldScene.h"

using KorvaneHelper::Args;
using KorvaneHelper::Logx;

namespace {

// Asks for a state change through the same message that outside callers use. Without a message
// helper the request is dropped and the state stays as it is.
void postRaceState(eRaceState state, Args args = {}) {
    if (GameMsgHelper* msgs = GameMsgHelper::getInstance()) msgs->add(std::make_unique<SetRaceStateMsg>(state, std::move(args)), 0.0f);
}

const char* resultName(eRaceResult result) {
    switch (result) {
        case eRaceResult::Success: return "Success";
        case eRaceResult::Fail: return "Fail";
        case eRaceResult::Completed: return "Completed";
    }
    // Reached only by a value outside the three enumerators; with no default label, the compiler
    // can still warn when a new one is not handled.
    return "?";
}

}  // namespace

// Each case is filed under the integer value of its state, so the order of these lines does not
// matter, but a state added to eRaceState needs its own line here.
void RaceStateMachine::initialize() {
    addCase<RaceStateIntroCase>(static_cast<int32_t>(eRaceState::Intro));
    addCase<RaceStateEventCase>(static_cast<int32_t>(eRaceState::Event));
    addCase<RaceStateCountDownCase>(static_cast<int32_t>(eRaceState::CountDown));
    addCase<RaceStateRacingCase>(static_cast<int32_t>(eRaceState::Racing));
    addCase<RaceStateFinishCase>(static_cast<int32_t>(eRaceState::Finish));
    addCase<RaceStateFinishEventCase>(static_cast<int32_t>(eRaceState::FinishEvent));
    addCase<RaceStateResultEventCase>(static_cast<int32_t>(eRaceState::ResultEvent));
    addCase<RaceStateResultCase>(static_cast<int32_t>(eRaceState::Result));
    addCase<RaceStateRewardCase>(static_cast<int32_t>(eRaceState::Reward));
}

// Looked up afresh on each call, so a case never keeps a pointer to a world root that has since
// been replaced.
RaceScene* RaceStateCase::scene() const { return KorvaneHelper::WorldScene::instance<RaceScene>(); }

IUIRaceScene* RaceStateCase::ui() const { return KorvaneHelper::UIScene::instance<IUIRaceScene>(); }

// Returns a reference, so the roster must exist for as long as the cases run; scene(), ui() and
// camera() may give null and are tested by their callers.
RaceHelper& RaceStateCase::roster() { return *RaceHelper::instance(); }

GameKartCamera* RaceStateCase::camera() const {
    RaceScene* race = scene();
    return race ? race->m_kartCamera.get() : nullptr;
}

// ---- Intro

void RaceStateIntroCase::begin(const Args& args) {
    // The base class's begin, update or end runs first in each override of these cases; keep that
    // order when adding a case.
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin Intro");
    roster().beginIntro();
    if (RaceScene* race = scene()) race->beginIntro();
    if (IUIRaceScene* root = ui()) root->loadIntroRacerProfiles();
}

void RaceStateIntroCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end Intro");
    // Undoes loadIntroRacerProfiles from begin, whichever state follows.
    if (IUIRaceScene* root = ui()) root->destroyIntroProfiles();
}

// ---- Event

void RaceStateEventCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin Event");
    // This case does not post a state change itself; the intro camera's delayed CountDown message
    // moves the race on.
    if (IUIRaceScene* root = ui()) root->openRaceEventWindow(roster().raceId());
}

void RaceStateEventCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end Event");
}

// ---- CountDown

void RaceStateCountDownCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin CountDown");
    roster().beginCountDown();
    if (IUIRaceScene* root = ui()) root->beginCountDown();
}

void RaceStateCountDownCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end CountDown");
    roster().endCountDown();
    // The start-rpm and countdown displays are both taken down here, before the next state's begin
    // puts up the racing UI.
    if (IUIRaceScene* root = ui()) {
        root->destroyStartRpm();
        root->destroyCountDown();
    }
}

// ---- Racing

eStartRpmResult RaceStateRacingCase::startRpmResultOf(const Args& args) {
    // argAt gives nothing both for a missing argument and for one of another type; the log line
    // tells the two apart by whether args is empty. Falling back to Good lets the race start
    // anyway.
    if (const std::optional<eStartRpmResult> result = KorvaneHelper::argAt<eStartRpmResult>(args, 0)) return *result;
    Logx::error("Racing needs the start-rpm result as its argument; {0}", args.empty() ? "none given" : "another type given");
    return eStartRpmResult::Good;
}

void RaceStateRacingCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin Racing");
    // Read once and handed to both the roster and the UI, so the karts' start and the displayed
    // result cannot differ.
    const eStartRpmResult result = startRpmResultOf(args);
    roster().beginRacing(result);
    if (GameKartCamera* kartCamera = camera()) {
        RACE_FLOW_LOG("camera", "beginRacing");
        kartCamera->beginRacing();
    }
    if (RaceScene* race = scene()) race->beginRacing();
    if (IUIRaceScene* root = ui()) root->beginRacing(result);
}

void RaceStateRacingCase::update() {
    RaceStateCase::update();
    roster().updateRacing();
}

void RaceStateRacingCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end Racing");
    roster().endRacing();
    if (GameKartCamera* kartCamera = camera()) {
        RACE_FLOW_LOG("camera", "endRacing");
        kartCamera->endRacing(nullptr);
    }
    if (IUIRaceScene* root = ui()) root->endRacing();
    if (RaceScene* race = scene()) race->endRacing();
}

// ---- Finish

void RaceStateFinishCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin Finish");
    roster().beginFinish();
    if (IUIRaceScene* root = ui()) root->beginFinishRacing();
    requestFinishRace();
    if (GameKartCamera* kartCamera = camera()) {
        RACE_FLOW_LOG("camera", "beginFinish");
        kartCamera->beginFinish();
    }
}

void RaceStateFinishCase::update() {
    RaceStateCase::update();
    // The same per-frame roster update as in Racing, so the cars keep being updated after the
    // finish until this state ends.
    roster().updateRacing();
}

void RaceStateFinishCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end Finish");
    roster().endFinish();
}

void RaceStateFinishCase::requestFinishRace() {
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    // The tutorial has its own request, which carries no road length and whose answer is ignored.
    if (!StartUpPlatform::instance().isTutorialInactive()) {
        RACE_FLOW_LOG("server", "TutorialFinishRace");
        server->request<S2c_TutorialFinishRace>(std::make_shared<C2S_TutorialFinishRace>(), [](std::shared_ptr<S2c_TutorialFinishRace>) {});
        return;
    }
    auto c2s = std::make_shared<C2S_FinishRace>();
    const Car* player = roster().playerCar();
    const GameRoadPathTool* road = GameRoadPathTool::instance();
    // Measured along the player's own driving direction; 0 when there is no road graph or no
    // player car.
    c2s->m_roadLength = road && player ? road->getTotalLength(player->roadDrivingDirection()) : 0.0f;
    if (RaceFlowLog::isEnabled()) {
        // How many cars' finish records the server holds as the race closes.
        int32_t records = 0;
        // Probes the records from 1 upwards and stops at the first one absent: with records 1 to 8
        // present, the ninth probe is null and the count is 8. This runs only while the flow log
        // is on.
        if (auto raceDB = server->getDB<RaceDB>(dbName(eDB::Race))) {
            while (raceDB->getResult(records + 1)) ++records;
        }
        // Even the largest float, 39 digits before the point, gives a line of under 90 characters,
        // so nothing is cut off.
        char line[96];
        std::snprintf(line, sizeof(line), "FinishRace roadLength %.1f records %d", static_cast<double>(c2s->m_roadLength), records);
        RaceFlowLog::add("server", line);
    }
    // Copied for the callback, so the answer can be handled without going back to the roster or
    // this case.
    const int32_t raceId = roster().raceId();
    server->request<S2C_FinishRace>(c2s, [raceId](std::shared_ptr<S2C_FinishRace> s2c) {
        // A failed answer is only logged: no completion event is sent and the package shop id
        // keeps its earlier value.
        if (!s2c || !s2c->isSuccess()) {
            RACE_FLOW_LOG("server", "FinishRace failed");
            return;
        }
        StartUpPlatform::instance().logAnalyticsEvent("Race_Complete_" + std::to_string(raceId));
        if (GameUIHelper* uiHelper = GameUIHelper::getInstance()) uiHelper->needShowPackageShopId = s2c->m_packageShopId;
    });
}

// ---- FinishEvent

void RaceStateFinishEventCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin FinishEvent");
    roster().beginFinishEvent();
    // The scene's stop routine takes over from here and leads on to ResultEvent once the kart has
    // stopped.
    if (RaceScene* race = scene()) race->startStopRoutine();
}

void RaceStateFinishEventCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end FinishEvent");
}

// ---- ResultEvent

void RaceStateResultEventCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin ResultEvent");
    requestGetRaceResult();
}

void RaceStateResultEventCase::end(int32_t nextCase) {
    RaceStateCase::end(nextCase);
    RACE_FLOW_LOG("machine", "end ResultEvent");
}

void RaceStateResultEventCase::requestGetRaceResult() {
    // The tutorial has no missions to judge here, so it goes to Result as Completed without asking
    // the server.
    if (!StartUpPlatform::instance().isTutorialInactive()) {
        postRaceState(eRaceState::Result, {eRaceResult::Completed});
        return;
    }
    GameServer* server = GameServer::getInstance();
    if (!server) return;
    auto c2s = std::make_shared<C2S_GetRaceResult>();
    const IRaceRoster::CarData* player = roster().playerCarData();
    // The uuid stays empty when the roster has no player entry or that entry has no local car.
    c2s->m_playerCarUuid = player && player->localCar ? player->localCar->uuid() : std::string();
    RACE_FLOW_LOG("server", "GetRaceResult");
    const int32_t raceId = roster().raceId();
    // The callback captures only the race id and looks up the tables and the scene when the answer
    // arrives, so it holds no pointer that could go stale in between.
    server->request<S2C_GetRaceResult>(c2s, [raceId](std::shared_ptr<S2C_GetRaceResult> s2c) {
        if (!s2c || !s2c->isSuccess()) {
            RACE_FLOW_LOG("server", "GetRaceResult failed");
            return;
        }
        const GameTableHelper* tables = GameTableHelper::instance();
        const RaceRow* row = tables ? tables->getRow<RaceRow>(eTable::Race, raceId) : nullptr;
        Answer answer;
        answer.hasLocalRace = s2c->m_localRace != nullptr;
        answer.isAllClearMission = s2c->m_localRace && s2c->m_localRace->isAllClearMission();
        answer.missionCount = row ? row->missionCount() : 0;
        answer.newCurClearCount = static_cast<int32_t>(s2c->m_newCurClearRaceMissionIndexes.size());
        answer.newClearCount = static_cast<int32_t>(s2c->m_newClearRaceMissionIndexes.size());
        const eNext next = decide(answer);
        RaceScene* race = KorvaneHelper::WorldScene::instance<RaceScene>();
        // Completed skips the banner and posts Result directly; both mission outcomes go through
        // the scene's banner instead.
        if (next == eNext::Completed) {
            postRaceState(eRaceState::Result, {eRaceResult::Completed});
        } else if (race) {
            race->beginMissionResultEvent(next == eNext::MissionSuccess);
        }
    });
}

// The order of the tests matters. Without a local race there is nothing to judge, so the answer is
// Completed. While missions are still open, this run must clear them all: with 3 missions, 3
// cleared now is MissionSuccess and 2 is MissionFail. Once all are cleared, a single newly cleared
// mission gives MissionSuccess, and none gives Completed, so repeating a fully cleared race shows
// no banner.
RaceStateResultEventCase::eNext RaceStateResultEventCase::decide(const Answer& answer) {
    if (!answer.hasLocalRace) return eNext::Completed;
    if (!answer.isAllClearMission) return answer.missionCount == answer.newCurClearCount ? eNext::MissionSuccess : eNext::MissionFail;
    return answer.newClearCount > 0 ? eNext::MissionSuccess : eNext::Completed;
}

// ---- Result

eRaceResult RaceStateResultCase::raceResultOf(const Args& args) {
    // Handles a missing or mistyped argument as startRpmResultOf does; Completed is the outcome
    // that claims neither success nor failure.
    if (const std::optional<eRaceResult> result = KorvaneHelper::argAt<eRaceResult>(args, 0)) return *result;
    Logx::error("Result needs the race result as its argument; {0}", args.empty() ? "none given" : "another type given");
    return eRaceResult::Completed;
}

void RaceStateResultCase::begin(const Args& args) {
    RaceStateCase::begin(args);
    RACE_FLOW_LOG("machine", "begin Result");
    // Only the UI and the log receive the outcome; the roster and the scene are just told that the
    // result phase has begun.
    const eRaceResult result = raceResultOf(args);
    if (RaceFlowLog::isEnabled()) RaceFlowLog::add("machine", std::string("result ") + resultName(result));
    roster().beginResult();
    if (RaceScene* race = scene()) race->beginResult();
    if (IUIRaceScene* root = ui()) root->beginResult(result);
}
