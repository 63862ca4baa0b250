#pragma once
// The mission and daily-race protocols and their records: the daily missions and
// achievements with their rewards, and the day's races of the daily race types. Every check
// answers its error before the first change. Answer fields that name records hold the
// server's own objects.

#include "server/RaceProtocol.h"

#include "server/framework/LocalItem.h"
#include "server/framework/LocalPacket.h"
#include "server/records/LocalAchievementMission.h"
#include "server/records/LocalDailyMission.h"
#include "server/records/LocalDailyRace.h"
#include "server/records/LocalMissions.h"

#include "data/RaceEnums.h"

#include <cstdint>
#include <memory>
#include <vector>

// ---- records

struct C2S_ReceiveDailyMissionReward : KorvaneHelper::C2S {
    int32_t m_dailyMissionId = 0;  // the daily-mission row
    C2S_ReceiveDailyMissionReward() { m_pid = static_cast<int32_t>(eProtocol::ReceiveDailyMissionReward); }
    KH_PACKET(C2S_ReceiveDailyMissionReward, KorvaneHelper::C2S, m_dailyMissionId)
};
struct S2C_ReceiveDailyMissionReward : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_rewardItem;
    int32_t m_rewardCount = 0;
    std::shared_ptr<MissionDB::Daily> m_dailyMissions;
    KH_PACKET(S2C_ReceiveDailyMissionReward, KorvaneHelper::S2C, m_rewardItem, m_rewardCount, m_dailyMissions)
};

struct C2S_ReceiveDailyMissionLastReward : KorvaneHelper::C2S {
    C2S_ReceiveDailyMissionLastReward() { m_pid = static_cast<int32_t>(eProtocol::ReceiveDailyMissionLastReward); }
    KH_PACKET(C2S_ReceiveDailyMissionLastReward, KorvaneHelper::C2S)
};
struct S2C_ReceiveDailyMissionLastReward : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_rewardItem;
    int32_t m_rewardCount = 0;
    int32_t m_lastRewardId = 0;
    KH_PACKET(S2C_ReceiveDailyMissionLastReward, KorvaneHelper::S2C, m_rewardItem, m_rewardCount, m_lastRewardId)
};

struct C2S_ReceiveAchievementMissionReward : KorvaneHelper::C2S {
    int32_t m_achievementMissionId = 0;  // the achievements row of the chain's current stage
    C2S_ReceiveAchievementMissionReward() { m_pid = static_cast<int32_t>(eProtocol::ReceiveAchievementMissionReward); }
    KH_PACKET(C2S_ReceiveAchievementMissionReward, KorvaneHelper::C2S, m_achievementMissionId)
};
struct S2C_ReceiveAchievementMissionReward : KorvaneHelper::S2C {
    std::shared_ptr<KorvaneHelper::LocalItem> m_rewardItem;
    int32_t m_rewardCount = 0;
    std::shared_ptr<LocalAchievementMission> m_achievementMission;
    KH_PACKET(S2C_ReceiveAchievementMissionReward, KorvaneHelper::S2C, m_rewardItem, m_rewardCount, m_achievementMission)
};

struct C2S_ReceiveAllAchievementMissionReward : KorvaneHelper::C2S {
    C2S_ReceiveAllAchievementMissionReward() {
        m_pid = static_cast<int32_t>(eProtocol::ReceiveAllAchievementMissionReward);
    }
    KH_PACKET(C2S_ReceiveAllAchievementMissionReward, KorvaneHelper::C2S)
};
struct S2C_ReceiveAllAchievementMissionReward : KorvaneHelper::S2C {
    struct Result {
        struct Reward {
            std::shared_ptr<KorvaneHelper::LocalItem> item;  // the granted inventory item
            int32_t count = 0;
            KH_FIELDS(Reward, item, count)
        };
        std::shared_ptr<LocalAchievementMission> achievementMission;
        std::vector<Reward> rewards;
        KH_FIELDS(Result, achievementMission, rewards)
    };
    std::vector<Result> m_results;
    KH_PACKET(S2C_ReceiveAllAchievementMissionReward, KorvaneHelper::S2C, m_results)
};

struct C2S_GetDailyMissions : KorvaneHelper::C2S {
    C2S_GetDailyMissions() { m_pid = static_cast<int32_t>(eProtocol::GetDailyMissions); }
    KH_PACKET(C2S_GetDailyMissions, KorvaneHelper::C2S)
};
struct S2C_GetDailyMissions : KorvaneHelper::S2C {
    int64_t m_coolTime = 0;  // ticks: the end of the missions' day
    bool m_isReceivedReward = false;
    int32_t m_lastRewardId = 0;
    std::shared_ptr<MissionDB::Daily> m_dailyMissions;
    KH_PACKET(S2C_GetDailyMissions, KorvaneHelper::S2C, m_coolTime, m_isReceivedReward, m_lastRewardId, m_dailyMissions)
};

struct C2S_GetAchievementMissions : KorvaneHelper::C2S {
    C2S_GetAchievementMissions() { m_pid = static_cast<int32_t>(eProtocol::GetAchievementMissions); }
    KH_PACKET(C2S_GetAchievementMissions, KorvaneHelper::C2S)
};
struct S2C_GetAchievementMissions : KorvaneHelper::S2C {
    std::shared_ptr<MissionDB::Achievement> m_achievementMissions;
    KH_PACKET(S2C_GetAchievementMissions, KorvaneHelper::S2C, m_achievementMissions)
};

struct C2S_GetDailyRaceInfo : KorvaneHelper::C2S {
    eRaceType m_raceType = eRaceType::Gold;
    bool m_isCheckHaveEnableEntrance = false;
    C2S_GetDailyRaceInfo() { m_pid = static_cast<int32_t>(eProtocol::GetDailyRaceInfo); }
    KH_PACKET(C2S_GetDailyRaceInfo, KorvaneHelper::C2S, m_raceType, m_isCheckHaveEnableEntrance)
};
struct S2C_GetDailyRaceInfo : KorvaneHelper::S2C {
    std::vector<std::shared_ptr<LocalDailyRace>> m_races;
    int64_t m_refreshCoolTime = 0;  // ticks of the next re-draw
    int32_t m_selectRaceId = 0;
    bool m_isHaveEnableEntrance = false;
    KH_PACKET(S2C_GetDailyRaceInfo, KorvaneHelper::S2C, m_races, m_refreshCoolTime, m_selectRaceId, m_isHaveEnableEntrance)
};

struct C2S_RefreshDailyRaceReward : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_RefreshDailyRaceReward() { m_pid = static_cast<int32_t>(eProtocol::RefreshDailyRaceReward); }
    KH_PACKET(C2S_RefreshDailyRaceReward, KorvaneHelper::C2S, m_raceId)
};
struct S2C_RefreshDailyRaceReward : KorvaneHelper::S2C {
    std::shared_ptr<LocalDailyRace> m_localDailyRace;
    std::shared_ptr<KorvaneHelper::LocalItem> m_cashItem;
    KH_PACKET(S2C_RefreshDailyRaceReward, KorvaneHelper::S2C, m_localDailyRace, m_cashItem)
};

struct C2S_IsDailyRaceClear : KorvaneHelper::C2S {
    eRaceType m_raceType = eRaceType::Gold;
    C2S_IsDailyRaceClear() { m_pid = static_cast<int32_t>(eProtocol::IsDailyRaceClear); }
    KH_PACKET(C2S_IsDailyRaceClear, KorvaneHelper::C2S, m_raceType)
};
struct S2C_IsDailyRaceClear : KorvaneHelper::S2C {
    bool m_isClear = false;
    KH_PACKET(S2C_IsDailyRaceClear, KorvaneHelper::S2C, m_isClear)
};

struct C2S_SetDailyRaceSelectRaceId : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_SetDailyRaceSelectRaceId() { m_pid = static_cast<int32_t>(eProtocol::SetDailyRaceSelectRaceId); }
    KH_PACKET(C2S_SetDailyRaceSelectRaceId, KorvaneHelper::C2S, m_raceId)
};
struct S2C_SetDailyRaceSelectRaceId : KorvaneHelper::S2C {
    KH_PACKET(S2C_SetDailyRaceSelectRaceId, KorvaneHelper::S2C)
};

// ---- handlers

// Pays the daily mission of the day's list that the row names (not tested for clear); a row
// not in the day's list answers FailedFindRow, a paid one AlreadyReceivedDailyMissionReward.
class ProtocolReceiveDailyMissionReward : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// The extra reward of a day whose daily missions are all clear, once a day.
class ProtocolReceiveDailyMissionLastReward : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Pays the current stage of an achievement chain and moves the chain on; a row that is not a
// chain's current stage answers FailedFindRow.
class ProtocolReceiveAchievementMissionReward : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Pays every ready stage of every chain. A stage whose grant cannot be made stays unpaid and
// ends its chain's walk (logged); the other chains pay.
class ProtocolReceiveAllAchievementMissionReward : public GameProtocol {
public:
    using Result = S2C_ReceiveAllAchievementMissionReward::Result;
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
    void receiveReward(const std::shared_ptr<LocalAchievementMission>& achievementMission, std::vector<Result>& results);
};
// The day's missions, re-drawn when their day is over.
class ProtocolGetDailyMissions : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetAchievementMissions : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// The day's races of a daily race type (Gold, Material, CarCard; another answers
// InvalidRaceType), re-drawn when due.
class ProtocolGetDailyRaceInfo : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Re-rolls a daily race's reward and missions for cash, a limited number of times.
class ProtocolRefreshDailyRaceReward : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolIsDailyRaceClear : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Remembers the selected race of its daily type; an unknown race answers FailedFindRow.
class ProtocolSetDailyRaceSelectRaceId : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
