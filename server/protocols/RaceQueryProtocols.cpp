/*
 * Answers read-only questions about the campaign, the current race and which of the player's cars
 * may enter a race. Each handler reads its request if it needs one, looks up a database or table,
 * fills a fresh answer and passes it to the callback once before returning. When a database, row
 * or record is absent, the answer still goes out with its fields at their defaults, so callers get
 * no error code from here.
 */
#include "server/protocols/RaceQueryProtocols.h"

#include "data/RaceTable.h"

using KorvaneHelper::C2S;

void ProtocolGetCampaign::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetCampaign>();
    // The answer's pointer shares ownership with the database while pointing at the campaign
    // inside it, so nothing is copied and the campaign cannot be freed while the answer lives.
    if (auto campaignDB = getDB<CampaignDB>(eDB::Campaign))
        s2c->m_campaign = std::shared_ptr<LocalCampaign>(campaignDB, &campaignDB->campaign());
    callback(s2c);
}

void ProtocolGetRaceRanking::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetRaceRanking>(c2s);
    auto s2c = std::make_shared<S2C_GetRaceRanking>();
    auto raceDB = getDB<RaceDB>(eDB::Race);
    if (RaceDB::ResultPtr result = raceDB ? raceDB->getResult(request->m_ranking) : nullptr) s2c->m_carUuid = result->uuid;
    callback(s2c);
}

void ProtocolGetLocalRace::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetLocalRace>(c2s);
    auto s2c = std::make_shared<S2C_GetLocalRace>();
    s2c->m_localRace = findLocalRace(request->m_raceId);
    callback(s2c);
}

void ProtocolGetEntranceCars::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetEntranceCars>(c2s);
    auto s2c = std::make_shared<S2C_GetEntranceCars>();
    auto carDB = getDB<CarDB>(eDB::Car);
    const RaceTable* races = getTable<RaceTable>(eTable::Race);
    // The order of these tests matters: the row is fetched only once the table is there, the id is
    // positive and the row exists.
    const RaceRow* raceRow = races && request->m_raceId > 0 && races->existRow(request->m_raceId) ? races->getRow(request->m_raceId) : nullptr;
    if (!carDB || !raceRow) return callback(s2c);
    const bool isCampaign = raceRow->m_raceType == eRaceType::Campaign;
    for (const auto& car : carDB->cars()) {
        // A campaign race takes every car without the entrance check; other races list only the
        // cars that pass it.
        if (isCampaign || isEnaleEntranceCar(request->m_raceId, *car)) s2c->m_localCars.push_back(car);
    }
    callback(s2c);
}

void ProtocolIsHaveCanEntranceCar::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_IsHaveCanEntranceCar>(c2s);
    auto s2c = std::make_shared<S2C_IsHaveCanEntranceCar>();
    auto carDB = getDB<CarDB>(eDB::Car);
    if (!carDB) return callback(s2c);
    for (const auto& car : carDB->cars()) {
        for (int32_t raceId : request->m_raceIds) {
            if (isEnaleEntranceCar(raceId, *car)) {
                s2c->m_isHave = true;
                // Returning at the first match ends both loops and keeps the callback to a single
                // call. With 3 cars and 2 race ids, at most 6 checks run.
                return callback(s2c);
            }
        }
    }
    callback(s2c);
}

void ProtocolIsAllClearRaceMission::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_IsAllClearRaceMission>(c2s);
    auto s2c = std::make_shared<S2C_IsAllClearRaceMission>();
    auto campaignDB = getDB<CampaignDB>(eDB::Campaign);
    auto race = campaignDB ? campaignDB->campaign().findRace(request->m_raceId) : nullptr;
    // A race with no saved record counts as not clear.
    s2c->m_isClear = race && race->isAllClearMission();
    callback(s2c);
}

void ProtocolGetRacePlayCount::process(std::shared_ptr<C2S> c2s, Callback callback) {
    auto request = requestAs<C2S_GetRacePlayCount>(c2s);
    auto s2c = std::make_shared<S2C_GetRacePlayCount>();
    auto raceDB = getDB<RaceDB>(eDB::Race);
    // Only campaign plays are answered; another race type leaves the count at its default.
    if (raceDB && request->m_raceType == eRaceType::Campaign) s2c->m_count = raceDB->campaignPlayCount();
    callback(s2c);
}

void ProtocolgetPlayRaceId::process(std::shared_ptr<C2S>, Callback callback) {
    auto s2c = std::make_shared<S2C_GetPlayRaceId>();
    if (auto raceDB = getDB<RaceDB>(eDB::Race)) s2c->m_raceId = raceDB->raceId();
    callback(s2c);
}
