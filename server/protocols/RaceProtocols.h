#pragma once
// The race protocols and their records: one race from entering it to its rewards, the two
// tutorial-race variants and the computer cars of a league room. The current race lives in
// the race database between the calls. Answer fields that name records hold the server's own
// objects.
//
// A race closes once: a second FinishRace or TutorialFinishRace before the next start changes
// nothing. Its result's gold and cash are paid once and its league points granted once. A
// closing with a region reward changes nothing until that reward's grant is prepared, so a
// failed grant leaves every database as it was.

#include "server/LeagueRoom.h"
#include "server/LocalAddItemActor.h"
#include "server/RaceProtocol.h"

#include "server/databases/RaceDB.h"
#include "server/databases/RaceResultReward.h"
#include "server/framework/LocalPacket.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalRace.h"
#include "server/records/LocalRaceRecord.h"

#include "foundation/LevelExp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RaceRow;

namespace KorvaneHelper {
// A granter in an answer: its grants and its flattened grants. Answers are only written;
// reading one takes nothing from the text.
template <>
struct JsonCodec<LocalAddItemActor> {
    static void write(Json& out, const LocalAddItemActor& actor) {
        out = Json::object();
        JsonHelper::write(out["m_localAddItems"], actor.getAddItemEnumerator());
        JsonHelper::write(out["m_collectAddItems"], actor.getCollectItemEnumerator());
    }
    static bool read(const Json& in, LocalAddItemActor&) {
        return in.is_object() || JsonHelper::mismatch(in, "an object");
    }
};
}  // namespace KorvaneHelper

// ---- records

using EnemyList = std::vector<S2C_EnemyCars::Enemy>;

struct C2S_EnterRace : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    int32_t m_carId = 0;  // the car's item id
    C2S_EnterRace() { m_pid = static_cast<int32_t>(eProtocol::EnterRace); }
    KH_PACKET(C2S_EnterRace, KorvaneHelper::C2S, m_raceId, m_carId)
};
struct S2C_EnterRace : KorvaneHelper::S2C {
    std::shared_ptr<EnemyList> m_enemyCars;  // a league race's; none for other races
    KH_PACKET(S2C_EnterRace, KorvaneHelper::S2C, m_enemyCars)
};

struct C2S_StartRace : KorvaneHelper::C2S {
    C2S_StartRace() { m_pid = static_cast<int32_t>(eProtocol::StartRace); }
    KH_PACKET(C2S_StartRace, KorvaneHelper::C2S)
};
struct S2C_StartRace : KorvaneHelper::S2C {
    int32_t m_raceId = 0;
    std::shared_ptr<LocalCar> m_playerCar;
    std::shared_ptr<EnemyList> m_enemyCars;
    KH_PACKET(S2C_StartRace, KorvaneHelper::S2C, m_raceId, m_playerCar, m_enemyCars)
};

struct C2S_FinishRace : KorvaneHelper::C2S {
    float m_roadLength = 0.0f;  // world units, in the race's driving direction
    C2S_FinishRace() { m_pid = static_cast<int32_t>(eProtocol::FinishRace); }
    KH_PACKET(C2S_FinishRace, KorvaneHelper::C2S, m_roadLength)
};
struct S2C_FinishRace : KorvaneHelper::S2C {
    int32_t m_packageShopId = 0;  // the one-time package this race unlocked; 0 for none
    KH_PACKET(S2C_FinishRace, KorvaneHelper::S2C, m_packageShopId)
};

struct C2S_FinishCar : KorvaneHelper::C2S {
    std::string m_carUuid;
    float m_lapTime = 0.0f;  // seconds
    LocalRaceRecord m_raceRecord;
    C2S_FinishCar() { m_pid = static_cast<int32_t>(eProtocol::FinishCar); }
    KH_PACKET(C2S_FinishCar, KorvaneHelper::C2S, m_carUuid, m_lapTime, m_raceRecord)
};
struct S2C_FinishCar : KorvaneHelper::S2C {
    KH_PACKET(S2C_FinishCar, KorvaneHelper::S2C)
};

struct C2S_GetRaceResult : KorvaneHelper::C2S {
    std::string m_playerCarUuid;
    bool m_isRewardMulti = false;  // the rank window's request: grant the league points
    C2S_GetRaceResult() { m_pid = static_cast<int32_t>(eProtocol::GetRaceResult); }
    KH_PACKET(C2S_GetRaceResult, KorvaneHelper::C2S, m_playerCarUuid, m_isRewardMulti)
};
struct S2C_GetRaceResult : KorvaneHelper::S2C {
    using Reward = RaceResultReward;
    int32_t m_raceId = 0;
    int32_t m_playerRanking = 0;
    int32_t m_rivalRanking = 0;
    std::shared_ptr<LocalCar> m_playerCar;
    std::shared_ptr<LocalCar> m_rivalCar;
    float m_playerLapTime = 0.0f;
    float m_rivalLapTime = 0.0f;
    std::vector<Reward> m_rewards;
    std::shared_ptr<LocalAddItemActor> m_localAddItemActor;
    std::shared_ptr<KorvaneHelper::LevelExp> m_levelExp;
    std::shared_ptr<KorvaneHelper::LevelExp> m_oldLevelExp;
    bool m_isReceiveAreaReward = false;
    eNextRaceStatus m_nextRaceStatus = eNextRaceStatus::NextRace;
    std::vector<int32_t> m_newClearRaceMissionIndexes;
    std::vector<int32_t> m_newCurClearRaceMissionIndexes;
    std::shared_ptr<LocalRace> m_localRace;
    std::shared_ptr<KorvaneHelper::LocalItem> m_leaguePointItem;
    std::shared_ptr<S2C_EnemyCars::Enemy> m_multiFirstRankingEnemyCar;
    std::shared_ptr<LeagueRoom::Player> m_multiFirstRankingPlayerCar;
    float m_multiFirstRankingLapTime = 0.0f;
    KH_PACKET(S2C_GetRaceResult, KorvaneHelper::S2C, m_raceId, m_playerRanking, m_rivalRanking, m_playerCar, m_rivalCar,
              m_playerLapTime, m_rivalLapTime, m_rewards, m_localAddItemActor, m_levelExp, m_oldLevelExp,
              m_isReceiveAreaReward, m_nextRaceStatus, m_newClearRaceMissionIndexes, m_newCurClearRaceMissionIndexes,
              m_localRace, m_leaguePointItem, m_multiFirstRankingEnemyCar, m_multiFirstRankingPlayerCar,
              m_multiFirstRankingLapTime)
};

struct C2S_ReceiveRaceResultReward : KorvaneHelper::C2S {
    bool m_isShowAds = false;  // a rewarded advertisement was watched
    C2S_ReceiveRaceResultReward() { m_pid = static_cast<int32_t>(eProtocol::ReceiveRaceResultReward); }
    KH_PACKET(C2S_ReceiveRaceResultReward, KorvaneHelper::C2S, m_isShowAds)
};
struct S2C_ReceiveRaceResultReward : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_gold;
    std::shared_ptr<KorvaneHelper::LocalItem> m_cash;
    int32_t m_receiveGold = 0;
    int32_t m_receiveCash = 0;
    KH_PACKET(S2C_ReceiveRaceResultReward, KorvaneHelper::S2C, m_gold, m_cash, m_receiveGold, m_receiveCash)
};

struct C2S_ReceiveRaceMissionReward : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_ReceiveRaceMissionReward() { m_pid = static_cast<int32_t>(eProtocol::ReceiveRaceMissionReward); }
    KH_PACKET(C2S_ReceiveRaceMissionReward, KorvaneHelper::C2S, m_raceId)
};
struct S2C_ReceiveRaceMissionReward : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_item;
    int32_t m_rewardCount = 0;
    KH_PACKET(S2C_ReceiveRaceMissionReward, KorvaneHelper::S2C, m_item, m_rewardCount)
};

struct C2S_TutorialStartRace : C2S_StartRace {
    C2S_TutorialStartRace() { m_pid = static_cast<int32_t>(eProtocol::TutorialStartRace); }
    KH_PACKET(C2S_TutorialStartRace, C2S_StartRace)
};
struct S2C_TutorialStartRace : S2C_StartRace {
    KH_PACKET(S2C_TutorialStartRace, S2C_StartRace)
};

struct C2S_TutorialFinishRace : KorvaneHelper::C2S {
    C2S_TutorialFinishRace() { m_pid = static_cast<int32_t>(eProtocol::TutorialFinishRace); }
    KH_PACKET(C2S_TutorialFinishRace, KorvaneHelper::C2S)
};
struct S2c_TutorialFinishRace : KorvaneHelper::S2C {
    KH_PACKET(S2c_TutorialFinishRace, KorvaneHelper::S2C)
};

struct C2S_CreateMultiEnemyCars : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_CreateMultiEnemyCars() { m_pid = static_cast<int32_t>(eProtocol::CreateMultiEnemyCars); }
    KH_PACKET(C2S_CreateMultiEnemyCars, KorvaneHelper::C2S, m_raceId)
};
struct S2C_CreateMultiEnemyCars : KorvaneHelper::S2C {
    S2C_EnemyCars m_enemyCars;
    KH_PACKET(S2C_CreateMultiEnemyCars, KorvaneHelper::S2C, m_enemyCars)
};

// ---- handlers

// Makes the car current and starts the race; a league race answers the room's enemy list.
// An unknown car answers FailedFindCar, an unknown race FailedFindRow.
class ProtocolEnterRace : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// Builds the computer cars (or keeps the league room's) and counts a campaign play.
class ProtocolStartRace : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
    // The rival, then the extra AI group's cars, with bot ids from the shuffled bot rows.
    static EnemyList getEnemyCars(int32_t raceId);
};

// Closes the race: mission progress, result rewards, next race, region reward, the one-time
// package and experience. A race without a saved record answers InvalidRaceType, one
// without the current car's result FailedFindCar, both before any change.
class ProtocolFinishRace : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;

    static bool getIsWinOverRival(const RaceDB& raceDB, int32_t playerRanking);
    static void addDailyAchivementMissionValues(const RaceRow& raceRow, bool isWinOverRival,
                                                const LocalRaceRecord& raceRecord, int32_t ranking, float roadLength);
    // Feeds the race to the missions (the caller's copies) by index and lists the indexes
    // whose repeat count grew and those newly clear.
    static void addRaceMissionValues(const std::vector<std::shared_ptr<LocalRaceMission>>& missions, bool isWinOverRival,
                                     const LocalRaceRecord& raceRecord, int32_t ranking,
                                     std::vector<int32_t>& newClearRaceMissionIndexes,
                                     std::vector<int32_t>& newCurClearRaceMissionIndexes, float roadLength);
    // Prepares the region reward when it is due (a reward row, not yet received, all missions
    // clear now): the granter, card packs unopened, in `actor`; none when not due. A grant
    // that cannot be made answers its error and writes nothing.
    static eProtocolError setRegionReward(GameProtocol& protocol, const RaceRow& raceRow, const LocalRace& localRace,
                                          bool isAllClearNow, std::shared_ptr<LocalAddItemActor>& actor);
    // Offers the package tied to this race once; its shop id, or 0.
    static int32_t checkAddShopPackageOnceItem(int32_t raceId);
    // The race record's numbers that are not finite read as 0 (logged).
    static LocalRaceRecord finiteRecord(const LocalRaceRecord& raceRecord);
};

// Records a car's finish and re-ranks the results.
class ProtocolFinishCar : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// The race's result for the player's car; the rank window's request grants a league race's
// points once. Without that car's result: FailedFindCar.
class ProtocolGetRaceResult : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// Pays the result's gold and cash (multiplied after an advertisement), once per race.
class ProtocolReceiveRaceResultReward : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// The reward of a campaign stage whose missions are all clear, once.
class ProtocolReceiveRaceMissionReward : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// Starts the tutorial race with a lent car (not saved, not owned).
class ProtocolTutorialStartRace : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};

// Closes the tutorial race: result rewards at rank 1 and the region reward, card packs opened.
class ProtocolTutorialFinishRace : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
    // Prepares the region reward of the race row (card packs opened); none when it has none.
    static eProtocolError setRegionReward(GameProtocol& protocol, const RaceRow& raceRow,
                                          std::shared_ptr<LocalAddItemActor>& actor);
};

// The computer cars of a new league room.
class ProtocolCreateMultiEnemyCars : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
    static S2C_EnemyCars createMultiEnemyCars(int32_t raceId);
};
