/*
 * Drives the on-screen flow of a race from the story pause and countdown through live ranking to
 * the result table and the return to the lobby. The race calls the begin, end and destroy methods,
 * and the timed parts run as routines that report back by posting race state messages instead of
 * calling the race. Controls are sampled every frame while m_isRacing is set and read back through
 * the input interfaces registered in beginRacing. The rank routine outlives endRacing and is
 * stopped in beginResult. The result routine needs two successful server answers before it fills
 * the table and loads the lobby.
 */
#include "race/flow/UIRaceSceneStandIn.h"

#include "race/flow/RaceFlowLog.h"
#include "race/flow/RaceHelper.h"
#include "race/flow/RaceScene.h"

#include "kart/car/RacingCar.h"
#include "kart/input/PlayerCarInput.h"

#include "server/GameServer.h"
#include "server/protocols/RaceProtocols.h"
#include "server/protocols/RaceQueryProtocols.h"

#include "game/GameMsgHelper.h"
#include "game/GameMsgs.h"
#include "game/GameSceneLoaders.h"
#include "game/StartUpPlatform.h"

#include "data/GameSettings.h"
#include "data/GameTableHelper.h"
#include "data/RaceTable.h"
#include "data/eLobbyState.h"

#include "foundation/TimeHelper.h"

#include "engine/core/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>

using KorvaneHelper::TimeHelper;

namespace {

// Asks for a state change through the message queue, so the routines here never call the race
// directly. The arguments travel with the message. Without a message helper the request is dropped
// and nothing is built.
void postRaceState(eRaceState state, KorvaneHelper::Args args = {}) {
    if (GameMsgHelper* msgs = GameMsgHelper::getInstance()) msgs->add(std::make_unique<SetRaceStateMsg>(state, std::move(args)), 0.0f);
}

// The switch has no default, which lets a compiler warn when a new enumerator is not listed. A
// value outside the list prints as its number, so 42 becomes "42".
std::string enumText(eRaceType type) {
    switch (type) {
        case eRaceType::None: return "None";
        case eRaceType::Campaign: return "Campaign";
        case eRaceType::Gold: return "Gold";
        case eRaceType::Material: return "Material";
        case eRaceType::CarCard: return "CarCard";
        case eRaceType::MultiBeginner: return "MultiBeginner";
        case eRaceType::MultiPro: return "MultiPro";
        case eRaceType::Tutorial: return "Tutorial";
    }
    return std::to_string(static_cast<int32_t>(type));
}

// Any role other than the three named ones prints as "None", the same word the table uses for a
// place without a local car.
const char* roleName(eLocalCar role) {
    switch (role) {
        case eLocalCar::Player: return "Player";
        case eLocalCar::Rival: return "Rival";
        case eLocalCar::Extra: return "Extra";
        default: return "None";
    }
}

const char* nextName(eNextRaceStatus status) {
    switch (status) {
        case eNextRaceStatus::NewChapter: return "NewChapter";
        case eNextRaceStatus::AllClearChapter: return "AllClearChapter";
        case eNextRaceStatus::NextRace: return "NextRace";
        case eNextRaceStatus::DailyRace: return "DailyRace";
        case eNextRaceStatus::MultiRace: return "MultiRace";
    }
    return "?";
}

const char* resultName(eRaceResult result) {
    switch (result) {
        case eRaceResult::Success: return "Success";
        case eRaceResult::Fail: return "Fail";
        case eRaceResult::Completed: return "Completed";
    }
    return "?";
}

const char* rewardName(eRaceResultReward kind) {
    switch (kind) {
        case eRaceResultReward::Ranking: return "Ranking";
        case eRaceResultReward::Start: return "Start";
        case eRaceResultReward::Mission: return "Mission";
        case eRaceResultReward::NormalBotDestroyCash: return "NormalBotDestroyCash";
        case eRaceResultReward::NormalBotDestroyGold: return "NormalBotDestroyGold";
    }
    return "?";
}

// Takes the plain number, so the caller casts the reward's currency first: 2 gives "Cash", and 0
// or 5 gives "None".
const char* currencyName(int32_t currency) {
    switch (currency) {
        case 1: return "Gold";
        case 2: return "Cash";
        case 3: return "Token";
        case 4: return "Point";
        default: return "None";
    }
}

// The sort key of a car for the rank: finished (by lap time) before racing (by fewer nodes
// left, then by nearer to its node).
struct RankKey {
    bool finished = false;
    float lapTime = 0.0f;
    int32_t nodesLeft = 0;
    float distance = 0.0f;
};

RankKey keyOf(RacingCar& car) {
    RankKey key;
    // A car flagged as finished but without a positive lap time still counts as racing. Otherwise
    // its lap time of 0 would sort it ahead of every real finisher.
    key.finished = car.isFinish() && car.lapTime() > 0.0f;
    key.lapTime = car.lapTime();
    // Without input a car keeps 0 nodes left and distance 0, and without a current node only the
    // distance stays 0.
    if (const CarInput* input = car.input()) {
        key.nodesLeft = input->lastNodeCount();
        if (const GameRoadPathNode* node = input->currentNode()) {
            const engine::Vector3 d = node->position() - car.transform()->position();
            // The squared distance is enough, since it is only compared with other squared
            // distances: an offset of (3, 0, 4) gives 25 and needs no root.
            key.distance = glm::dot(d, d);
        }
    }
    return key;
}

// Compares one level at a time and moves on only when that level is equal. A finisher at 61.2 s
// beats one at 62.0 s, and both beat a car still racing with 1 node left. Equal keys give false in
// both directions, which the two sorts below rely on to recognise a tie.
bool isAhead(const RankKey& a, const RankKey& b) {
    if (a.finished != b.finished) return a.finished;
    if (a.finished) return a.lapTime < b.lapTime;
    if (a.nodesLeft != b.nodesLeft) return a.nodesLeft < b.nodesLeft;
    return a.distance < b.distance;
}

}  // namespace

void UIRaceSceneStandIn::initialize() {
    UIGameScene::initialize();
    // The handler is shared by all races and looks the scene up when the event fires. It captures
    // no pointer to this object, so a result event without such a scene does nothing.
    RaceScene::onMissionResultEvent = [](bool isSuccess) {
        if (auto* ui = KorvaneHelper::UIScene::instance<UIRaceSceneStandIn>()) ui->openResultEventWindow(isSuccess);
    };
    // Headless runs create no text objects, so the three references stay null and every later use
    // has to allow for that.
    if (!engine::Application::isHeadless()) {
        m_countDownText = engine::Ref<engine::Text>(makeText("CountDown", 120.0f, 48));
        m_rankText = engine::Ref<engine::Text>(makeText("Rank", 300.0f, 28));
        m_tableText = engine::Ref<engine::Text>(makeText("Table", 0.0f, 16));
    }
}

engine::Text* UIRaceSceneStandIn::makeText(const char* name, float y, int32_t fontSize) {
    engine::GameObject* go = engine::GameObject::create(name, transform());
    auto* rt = go->addComponent<engine::RectTransform>();
    // Font size 16 marks the table, which needs a box 320 high for its many lines; the single-line
    // texts get 80.
    rt->setSizeDelta({900.0f, fontSize == 16 ? 320.0f : 80.0f});
    rt->setAnchoredPosition({0.0f, y});
    auto* text = go->addComponent<engine::Text>();
    text->setFontSize(fontSize);
    text->setAlignment(engine::TextAnchor::MiddleCenter);
    text->setColor({1.0f, 1.0f, 1.0f, 1.0f});
    return text;
}

// Accepts null so that the routines can run the same steps headless, where no text was made.
void UIRaceSceneStandIn::setText(engine::Text* text, const std::string& value) {
    if (text) text->setText(value);
}

void UIRaceSceneStandIn::update() {
    UIGameScene::update();
    // Outside the race the axes are not read, so the values stay at the zeros that endRacing
    // leaves.
    if (m_isRacing) readControls();
}

void UIRaceSceneStandIn::readControls() {
    // Keeps the steering within -1 to 1 even if the axis reports more.
    m_steer = std::clamp(engine::Input::getAxis("Horizontal"), -1.0f, 1.0f);
    m_isDrifting = engine::Input::getButton("Drift");
    m_isBoosting = engine::Input::getButton("Boost");
}

void UIRaceSceneStandIn::initializeRacing(int32_t raceId) {
    m_raceId = raceId;
    RACE_FLOW_LOG("ui", "initializeRacing " + std::to_string(raceId));
}

void UIRaceSceneStandIn::loadIntroRacerProfiles() { RACE_FLOW_LOG("ui", "loadIntroRacerProfiles"); }

void UIRaceSceneStandIn::destroyIntroProfiles() { RACE_FLOW_LOG("ui", "destroyIntroProfiles"); }

void UIRaceSceneStandIn::openRaceEventWindow(int32_t raceId) {
    RACE_FLOW_LOG("ui", "openRaceEventWindow " + std::to_string(raceId));
    startRoutine(coStory());
}

engine::Routine UIRaceSceneStandIn::coStory() {
    // The wait below must be in real time, because a wait in game time would not run out while the
    // game is paused. The resume has to follow it on the same path.
    TimeHelper::pause();
    co_await engine::wait::realSeconds(kStoryPauseSeconds);
    RACE_FLOW_LOG("ui", "story closed");
    TimeHelper::resume();
}

void UIRaceSceneStandIn::beginCountDown() {
    RACE_FLOW_LOG("ui", "beginCountDown");
    m_coCountDown = startRoutine(coCountDown());
}

// Shows 3, 2 and 1 for a third of kCountDownSeconds each, which is 1 s apiece, in real time so
// that a paused game does not hold it up. Racing is posted only after the last wait, in the same
// step that shows "GO". m_countDownShown stays at 1 from then on.
engine::Routine UIRaceSceneStandIn::coCountDown() {
    for (int32_t n = 3; n >= 1; --n) {
        m_countDownShown = n;
        setText(m_countDownText.get(), std::to_string(n));
        co_await engine::wait::realSeconds(kCountDownSeconds / 3.0f);
    }
    setText(m_countDownText.get(), "GO");
    postRaceState(eRaceState::Racing, {eStartRpmResult::Good});
}

void UIRaceSceneStandIn::destroyStartRpm() { RACE_FLOW_LOG("ui", "destroyStartRpm"); }

void UIRaceSceneStandIn::destroyCountDown() {
    RACE_FLOW_LOG("ui", "destroyCountDown");
    // Stopping the routine before its end also keeps it from posting Racing later.
    if (m_coCountDown) stopRoutine(m_coCountDown);
}

void UIRaceSceneStandIn::beginRacing(eStartRpmResult startRpmResult) {
    RACE_FLOW_LOG("ui", "beginRacing " + std::to_string(static_cast<int32_t>(startRpmResult)));
    RaceHelper& roster = *RaceHelper::instance();
    // Only a RacingCar with a PlayerCarInput gets the controls. With another kind of car or input,
    // the race still starts and the ranking still runs.
    if (auto* player = dynamic_cast<RacingCar*>(roster.playerCar())) {
        if (auto* input = dynamic_cast<PlayerCarInput*>(player->input())) {
            input->registUISteerInput(this);
            input->registUIDrift(this);
            input->registUIBooster(this);
        }
    }
    m_isRacing = true;
    // Room for the whole roster is taken once here. updateRank clears the list but keeps its
    // capacity, so it can refill it without allocating as long as the roster does not grow.
    m_rankCars.reserve(roster.carDatas().size());
    m_coRank = startRoutine(coRank());
}

// The controls go back to zero because update stops reading them from here on; a held boost or
// drift would otherwise stay on. The ranking keeps running until beginResult.
void UIRaceSceneStandIn::endRacing() {
    RACE_FLOW_LOG("ui", "endRacing");
    m_isRacing = false;
    m_steer = 0.0f;
    m_isDrifting = false;
    m_isBoosting = false;
}

void UIRaceSceneStandIn::beginFinishRacing() { RACE_FLOW_LOG("ui", "beginFinish"); }

// Returns the cars in finishing order, leaving out null entries, so the result can be shorter than
// the input. Each key is worked out once before sorting, and each item remembers its input
// position.
std::vector<RacingCar*> UIRaceSceneStandIn::rankCars(const std::vector<RacingCar*>& cars) {
    struct Item {
        RacingCar* car;
        RankKey key;
        size_t order;
    };
    std::vector<Item> items;
    items.reserve(cars.size());
    std::vector<RacingCar*> missing;
    for (size_t i = 0; i < cars.size(); ++i) {
        if (!cars[i]) continue;
        items.push_back({cars[i], keyOf(*cars[i]), i});
    }
    // std::sort does not keep equal items in order, so ties fall back to the input position. This
    // makes the order strict and repeatable: for {A, null, B} with equal keys, A has position 0
    // and B has 2, so A stays first.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (isAhead(a.key, b.key)) return true;
        if (isAhead(b.key, a.key)) return false;
        return a.order < b.order;
    });
    std::vector<RacingCar*> out;
    out.reserve(cars.size());
    for (const Item& item : items) out.push_back(item.car);
    return out;
}

void UIRaceSceneStandIn::updateRank() {
    RaceHelper& roster = *RaceHelper::instance();
    m_rankCars.clear();
    // The player's car first, then the others in entry order; a gone car is left out and so
    // ranks after every car there is.
    if (auto* player = dynamic_cast<RacingCar*>(roster.playerCar())) m_rankCars.push_back(player);
    // The player's car is already in the list, so it is skipped here; adding it twice would give
    // it two places and push the others down.
    const Car* playerCar = roster.playerCar();
    for (const IRaceRoster::CarData& entry : roster.carDatas()) {
        auto* car = dynamic_cast<RacingCar*>(entry.car.get());
        if (car && car != playerCar) m_rankCars.push_back(car);
    }
    // Insertion sort in place: a handful of cars, and nothing allocated per frame.
    for (size_t i = 1; i < m_rankCars.size(); ++i) {
        RacingCar* car = m_rankCars[i];
        const RankKey key = keyOf(*car);
        size_t j = i;
        // Moves a car forward only past cars it is truly ahead of, so a tie keeps the earlier
        // entry in front and the player wins ties. With 5, 3 and 4 nodes left, the 3 moves to the
        // front, then the 4 passes the 5 but not the 3, giving 3, 4, 5.
        while (j > 0 && isAhead(key, keyOf(*m_rankCars[j - 1]))) {
            m_rankCars[j] = m_rankCars[j - 1];
            --j;
        }
        m_rankCars[j] = car;
    }
    // Places start at 1. In the example above the player, who had 5 nodes left, gets rank 3.
    for (size_t i = 0; i < m_rankCars.size(); ++i) m_rankCars[i]->rank(static_cast<int32_t>(i + 1));
    if (m_rankText.get()) {
        const RacingCar* player = dynamic_cast<RacingCar*>(roster.playerCar());
        char line[64];
        // Shows the player's place and the number of ranked cars, such as "3 / 3", with 0 as the
        // place when there is no player car.
        std::snprintf(line, sizeof(line), "%d / %zu", player ? player->rank() : 0, m_rankCars.size());
        setText(m_rankText.get(), line);
    }
}

engine::Routine UIRaceSceneStandIn::coRank() {
    while (true) {
        updateRank();
        // Waits in game time, so the ranking rests while the game is paused. The interval is read
        // again on each pass. The loop has no end of its own and runs until beginResult stops it.
        co_await engine::wait::seconds(GameSettings::instance().race().rank.updateTime);
    }
}

void UIRaceSceneStandIn::openResultEventWindow(bool isSuccess) {
    RACE_FLOW_LOG("ui", std::string("openResultEventWindow ") + (isSuccess ? "success" : "fail"));
    startRoutine(coResultEvent(isSuccess));
}

engine::Routine UIRaceSceneStandIn::coResultEvent(bool isSuccess) {
    // The banner reuses the countdown's text.
    setText(m_countDownText.get(), isSuccess ? "MISSION SUCCESS" : "MISSION FAIL");
    co_await engine::wait::realSeconds(kResultEventSeconds);
    // The wait above is in real time, so a slowed game does not stretch the banner. Normal speed
    // is restored before Result is posted, so the result state does not start in slow motion.
    TimeHelper::timeScale(1.0f);
    postRaceState(eRaceState::Result, {isSuccess ? eRaceResult::Success : eRaceResult::Fail});
}

void UIRaceSceneStandIn::beginResult(eRaceResult result) {
    RACE_FLOW_LOG("ui", std::string("beginResult ") + resultName(result));
    // Stops the ranking first, so the cars' ranks are no longer rewritten while the result is
    // shown.
    if (m_coRank) stopRoutine(m_coRank);
    startRoutine(coResult(result));
}

// Any early exit leaves m_isResultDone false, calls no table handler and loads no lobby, so the
// flow stays on the result state.
engine::Routine UIRaceSceneStandIn::coResult(eRaceResult result) {
    GameServer* server = GameServer::getInstance();
    RaceHelper& roster = *RaceHelper::instance();
    if (!server) co_return;
    roster.setCarSfxOn(false);
    const IRaceRoster::CarData* player = roster.playerCarData();
    // Copied into a string of its own, so both requests use the same id across the frame wait
    // without going back to the roster entry.
    const std::string playerUuid = player && player->localCar ? player->localCar->uuid() : std::string();
    // The rank window's request, then the reward window's.
    std::shared_ptr<S2C_GetRaceResult> ranked;
    auto rankRequest = std::make_shared<C2S_GetRaceResult>();
    rankRequest->m_playerCarUuid = playerUuid;
    rankRequest->m_isRewardMulti = true;
    RACE_FLOW_LOG("server", "GetRaceResult isRewardMulti");
    server->request<S2C_GetRaceResult>(rankRequest, [&ranked](std::shared_ptr<S2C_GetRaceResult> s2c) { ranked = std::move(s2c); });
    // Puts the two result requests on different frames.
    co_await engine::wait::nextFrame();
    std::shared_ptr<S2C_GetRaceResult> answer;
    auto rewardRequest = std::make_shared<C2S_GetRaceResult>();
    rewardRequest->m_playerCarUuid = playerUuid;
    RACE_FLOW_LOG("server", "GetRaceResult");
    server->request<S2C_GetRaceResult>(rewardRequest, [&answer](std::shared_ptr<S2C_GetRaceResult> s2c) { answer = std::move(s2c); });
    // The answer is checked straight after the request, so the callback must have run by the time
    // request returns. The reward is claimed only once this answer has succeeded.
    if (!answer || !answer->isSuccess()) {
        // The server has shown its box; Next stays disabled.
        RACE_FLOW_LOG("ui", "result failed");
        co_return;
    }
    std::shared_ptr<S2C_ReceiveRaceResultReward> received;
    auto receive = std::make_shared<C2S_ReceiveRaceResultReward>();
    receive->m_isShowAds = false;
    RACE_FLOW_LOG("server", "ReceiveRaceResultReward");
    server->request<S2C_ReceiveRaceResultReward>(receive, [&received](std::shared_ptr<S2C_ReceiveRaceResultReward> s2c) {
        received = std::move(s2c);
    });
    if (!received || !received->isSuccess()) {
        RACE_FLOW_LOG("ui", "receive failed");
        co_return;
    }

    // The table.
    const GameTableHelper* tables = GameTableHelper::instance();
    // The race id comes from the server's answer, not from m_raceId. The row may be missing, and
    // the lines that use it then print "?", map 0, Forward and 0 exp.
    const RaceRow* row = tables ? tables->getRow<RaceRow>(eTable::Race, answer->m_raceId) : nullptr;
    m_tableLines.clear();
    char line[256];
    // One buffer serves all the lines. snprintf cuts a line at 255 characters and always ends it,
    // and emplace_back copies it before the next line overwrites it. The temporary string from
    // enumText lives until this call is over.
    std::snprintf(line, sizeof(line), "race %d %s map %d %s cars %zu", answer->m_raceId,
                  row ? enumText(row->m_raceType).c_str() : "?", row ? row->mapId() : 0,
                  row && row->roadDrivingDirection() == eRoadDrivingDirection::Backward ? "Backward" : "Forward",
                  roster.carDatas().size());
    m_tableLines.emplace_back(line);
    auto raceDB = server->getDB<RaceDB>(dbName(eDB::Race));
    // Reads places from 1 upward and stops at the first one without a result, so a gap would hide
    // the places after it. Without a race database the loop does not run at all.
    for (int32_t ranking = 1; raceDB; ++ranking) {
        RaceDB::ResultPtr stored = raceDB->getResult(ranking);
        if (!stored) break;
        // A stored result whose car is no longer in the roster still gets its line, with car 0,
        // role "None" and the stored lap time.
        const RacingCar* car = roster.findCar(stored->uuid);
        const LocalCar* local = car ? car->localCar().get() : nullptr;
        std::snprintf(line, sizeof(line), "place %d car %d %s %.3f", ranking, local ? local->id() : 0,
                      local ? roleName(local->carType()) : "None", static_cast<double>(stored->lapTime));
        m_tableLines.emplace_back(line);
    }
    for (const S2C_GetRaceResult::Reward& reward : answer->m_rewards) {
        std::snprintf(line, sizeof(line), "reward %s %d %s %d", rewardName(reward.rewardType), reward.rewardValue,
                      currencyName(static_cast<int32_t>(reward.currencyType)), reward.currencyValue);
        m_tableLines.emplace_back(line);
    }
    // Gold and cash are the amounts the server reports as received, while exp comes from the
    // race's table row.
    std::snprintf(line, sizeof(line), "result %s place %d gold +%d cash +%d exp +%d next %s", resultName(result),
                  answer->m_playerRanking, received->m_receiveGold, received->m_receiveCash, row ? row->m_raceExpReward : 0,
                  nextName(answer->m_nextRaceStatus));
    m_tableLines.emplace_back(line);
    if (m_tableText.get()) {
        std::string all;
        for (const std::string& l : m_tableLines) all += l + "\n";
        setText(m_tableText.get(), all);
    }
    // Set before the handler runs, so a handler that asks isResultDone already gets true along
    // with the full table.
    m_isResultDone = true;
    if (onTable) onTable(m_tableLines);
    // The table stays up a moment before the lobby.
    co_await engine::wait::realSeconds(engine::Application::isHeadless() ? 0.0f : 3.0f);
    loadLobby(answer->m_nextRaceStatus, answer->m_raceId);
}

void UIRaceSceneStandIn::loadLobby(eNextRaceStatus status, int32_t raceId) {
    StartUpPlatform& platform = StartUpPlatform::instance();
    // The tutorial's race has led back to the lobby.
    if (!platform.isTutorialInactive()) platform.setTutorialRunning(false);
    GameSceneHelper* scenes = GameSceneHelper::getInstance();
    if (!scenes) return;
    RACE_FLOW_LOG("ui", std::string("loadLobby ") + nextName(status));
    const GameTableHelper* tables = GameTableHelper::instance();
    const RaceRow* row = tables ? tables->getRow<RaceRow>(eTable::Race, raceId) : nullptr;
    switch (status) {
        case eNextRaceStatus::NextRace: {
            GameServer* server = GameServer::getInstance();
            if (!server) return;
            // The lobby needs the current chapter, which comes from the server, so the load starts
            // inside the callback. If the campaign cannot be fetched, no scene is loaded. The
            // callback captures only the scene helper, not this object.
            server->request<S2C_GetCampaign>(std::make_shared<C2S_GetCampaign>(), [scenes](std::shared_ptr<S2C_GetCampaign> s2c) {
                if (!s2c || !s2c->isSuccess() || !s2c->m_campaign) return;
                scenes->asyncLoad<InGameSceneLoader>(eScene::Lobby, false, static_cast<int32_t>(eLobbyState::RaceStage),
                                                     {s2c->m_campaign->chapterId().current(), eRaceType::Campaign});
            });
            return;
        }
        case eNextRaceStatus::DailyRace:
        case eNextRaceStatus::MultiRace:
            // Opens the race stage with 0 in place of a chapter and the type of the race just
            // driven, or None if its row is missing.
            scenes->asyncLoad<InGameSceneLoader>(eScene::Lobby, false, static_cast<int32_t>(eLobbyState::RaceStage),
                                                 {0, row ? row->m_raceType : eRaceType::None});
            return;
        default:
            // NewChapter and AllClearChapter both end here and open the race mode screen; only
            // AllClearChapter passes true.
            scenes->asyncLoad<InGameSceneLoader>(eScene::Lobby, false, static_cast<int32_t>(eLobbyState::RaceMode),
                                                 {status == eNextRaceStatus::AllClearChapter});
            return;
    }
}
