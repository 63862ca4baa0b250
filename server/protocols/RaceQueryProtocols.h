#pragma once
// The race query protocols and their records: the campaign record, the car at a place of the
// running race, a race's saved record, the cars that may enter a race, whether all missions
// of a campaign race are clear, the campaign play count and the current race id. None
// changes anything or answers an error; a race id without a row answers false, none or empty.

#include "server/RaceProtocol.h"

#include "server/framework/LocalPacket.h"
#include "server/records/LocalCampaign.h"
#include "server/records/LocalCar.h"
#include "server/records/LocalRace.h"

#include "data/RaceEnums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- records

struct C2S_GetCampaign : KorvaneHelper::C2S {
    C2S_GetCampaign() { m_pid = static_cast<int32_t>(eProtocol::GetCampaign); }
    KH_PACKET(C2S_GetCampaign, KorvaneHelper::C2S)
};
struct S2C_GetCampaign : KorvaneHelper::S2C {
    std::shared_ptr<LocalCampaign> m_campaign;
    KH_PACKET(S2C_GetCampaign, KorvaneHelper::S2C, m_campaign)
};

struct C2S_GetRaceRanking : KorvaneHelper::C2S {
    int32_t m_ranking = 0;  // 1 is first
    C2S_GetRaceRanking() { m_pid = static_cast<int32_t>(eProtocol::GetRaceRanking); }
    KH_PACKET(C2S_GetRaceRanking, KorvaneHelper::C2S, m_ranking)
};
struct S2C_GetRaceRanking : KorvaneHelper::S2C {
    std::string m_carUuid;  // empty when no finished car holds the ranking
    KH_PACKET(S2C_GetRaceRanking, KorvaneHelper::S2C, m_carUuid)
};

struct C2S_GetLocalRace : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_GetLocalRace() { m_pid = static_cast<int32_t>(eProtocol::GetLocalRace); }
    KH_PACKET(C2S_GetLocalRace, KorvaneHelper::C2S, m_raceId)
};
struct S2C_GetLocalRace : KorvaneHelper::S2C {
    std::shared_ptr<LocalRace> m_localRace;
    KH_PACKET(S2C_GetLocalRace, KorvaneHelper::S2C, m_localRace)
};

struct C2S_GetEntranceCars : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_GetEntranceCars() { m_pid = static_cast<int32_t>(eProtocol::GetEntranceCars); }
    KH_PACKET(C2S_GetEntranceCars, KorvaneHelper::C2S, m_raceId)
};
struct S2C_GetEntranceCars : KorvaneHelper::S2C {
    std::vector<std::shared_ptr<LocalCar>> m_localCars;
    KH_PACKET(S2C_GetEntranceCars, KorvaneHelper::S2C, m_localCars)
};

struct C2S_IsHaveCanEntranceCar : KorvaneHelper::C2S {
    std::vector<int32_t> m_raceIds;
    C2S_IsHaveCanEntranceCar() { m_pid = static_cast<int32_t>(eProtocol::IsHaveCanEntranceCar); }
    KH_PACKET(C2S_IsHaveCanEntranceCar, KorvaneHelper::C2S, m_raceIds)
};
struct S2C_IsHaveCanEntranceCar : KorvaneHelper::S2C {
    bool m_isHave = false;
    KH_PACKET(S2C_IsHaveCanEntranceCar, KorvaneHelper::S2C, m_isHave)
};

struct C2S_IsAllClearRaceMission : KorvaneHelper::C2S {
    int32_t m_raceId = 0;
    C2S_IsAllClearRaceMission() { m_pid = static_cast<int32_t>(eProtocol::IsAllClearRaceMission); }
    KH_PACKET(C2S_IsAllClearRaceMission, KorvaneHelper::C2S, m_raceId)
};
struct S2C_IsAllClearRaceMission : KorvaneHelper::S2C {
    bool m_isClear = false;
    KH_PACKET(S2C_IsAllClearRaceMission, KorvaneHelper::S2C, m_isClear)
};

struct C2S_GetRacePlayCount : KorvaneHelper::C2S {
    eRaceType m_raceType = eRaceType::None;
    C2S_GetRacePlayCount() { m_pid = static_cast<int32_t>(eProtocol::GetRacePlayCount); }
    KH_PACKET(C2S_GetRacePlayCount, KorvaneHelper::C2S, m_raceType)
};
struct S2C_GetRacePlayCount : KorvaneHelper::S2C {
    int32_t m_count = 0;
    KH_PACKET(S2C_GetRacePlayCount, KorvaneHelper::S2C, m_count)
};

struct C2S_GetPlayRaceId : KorvaneHelper::C2S {
    C2S_GetPlayRaceId() { m_pid = static_cast<int32_t>(eProtocol::GetPlayRaceId); }
    KH_PACKET(C2S_GetPlayRaceId, KorvaneHelper::C2S)
};
struct S2C_GetPlayRaceId : KorvaneHelper::S2C {
    int32_t m_raceId = 0;
    KH_PACKET(S2C_GetPlayRaceId, KorvaneHelper::S2C, m_raceId)
};

// ---- handlers

class ProtocolGetCampaign : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetRaceRanking : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolGetLocalRace : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Every owned car for a Campaign race; otherwise the cars that pass the entrance rule.
class ProtocolGetEntranceCars : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// Whether some owned car passes the entrance rule of some listed race (Campaign races too).
class ProtocolIsHaveCanEntranceCar : public RaceProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolIsAllClearRaceMission : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// The campaign play count for Campaign, 0 for other types.
class ProtocolGetRacePlayCount : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
class ProtocolgetPlayRaceId : public GameProtocol {
public:
    void process(std::shared_ptr<KorvaneHelper::C2S> c2s, Callback callback) override;
};
// The registry names each handler after its protocol.
using ProtocolGetPlayRaceId = ProtocolgetPlayRaceId;
