#pragma once
// Base of the game's protocol handlers: typed access to the player databases (fetched through
// the server, so they are marked used and saved at the next save point) and to the data
// tables, and the game rules several handlers share.
//
//   auto carDB = getDB<CarDB>(eDB::Car);
//   if (!carDB->findCar(uuid)) return callback(S2C::createError<S2C_GetParts>(eProtocolError::FailedFindCar));

#include "server/PlayerDatabases.h"
#include "server/ServerEnums.h"
#include "server/framework/LocalProtocol.h"
#include "server/framework/LocalServer.h"

#include "data/CarEnums.h"
#include "data/GameTableHelper.h"
#include "data/MissionTable.h"
#include "data/RaceEnums.h"
#include "data/eCurrency.h"
#include "data/eTable.h"

#include "game/eItemStatus.h"

#include "foundation/LevelExp.h"
#include "foundation/Logx.h"
#include "foundation/TypeName.h"

#include <cstdint>
#include <memory>
#include <string>

class LocalRace;
class RaceRow;

class GameProtocol : public KorvaneHelper::LocalProtocol {
public:
    // The database of `db` from the registered server, marked used; none (logged) without a
    // server or a database of that type.
    template <class T>
    static std::shared_ptr<T> getDB(eDB db) {
        auto* server = KorvaneHelper::LocalServer::getInstance<KorvaneHelper::LocalServer>();
        if (!server) {
            KorvaneHelper::Logx::error("Failed getDB(), no server");
            return nullptr;
        }
        return server->getDB<T>(dbName(db));
    }
    template <class T>
    static const T* getTable(eTable key) {
        return GameTableHelper::instance()->getTable<T>(key);
    }
    template <class R>
    static const R* getRow(eTable key, int32_t row) {
        return GameTableHelper::instance()->getRow<R>(key, row);
    }

    // The request as its record type; a record of another type is logged and read as a
    // request with default fields.
    template <class T>
    static std::shared_ptr<T> requestAs(const std::shared_ptr<KorvaneHelper::C2S>& c2s) {
        if (auto typed = std::dynamic_pointer_cast<T>(c2s)) return typed;
        KorvaneHelper::Logx::error("Request {0} is not a {1}", c2s ? c2s->packetTypeName() : std::string("null"),
                                   KorvaneHelper::typeName<T>());
        return std::make_shared<T>();
    }

    // A new owned car of car row `carId`, named after item row `carId`, added to the garage
    // with the item row's stacking flag and made current when none is; none (logged) when a
    // row is missing.
    static std::shared_ptr<LocalCar> createLocalCar(CarDB& carDB, int32_t carId);
    static eProtocolError getNotEnoughCurrencyError(eCurrency currencyType);
    // EnableUpgrade when some owned car needs the item for its next upgrade of that part,
    // else EnableEquipSpecialParts when some owned car can equip it there, else None.
    static eItemStatus getPartsItemStatus(eParts partsType, int32_t itemId, const ItemDB& itemDB, const CarDB& carDB);
    static bool isNeedItemForUpgrade(eParts partsType, int32_t itemId, const ItemDB& itemDB, const CarDB& carDB);
    static bool isNeedItemForEquipSpecialParts(eParts partsType, int32_t itemId, const ItemDB& itemDB,
                                               const CarDB& carDB);

    // Adds player experience; every level reached grants its level reward straight into the
    // inventory (a missing level or reward row is logged and skipped). Answers the user's
    // level record.
    static KorvaneHelper::LevelExp& addUserExp(int64_t addExp, bool& isLevelUp);
    // The first mission of that type in the daily and then in the achievement list; a null
    // missionDB means the user's (fetched).
    static void setDailyAchivementMissionValue(MissionDB* missionDB, eMission missionType, float missionValue);
    static void addDailyAchivementMissionValue(MissionDB* missionDB, eMission missionType, float missionValue);
    // Moves the campaign on after a campaign race and sets the race database's next-race status.
    static void setNextRace(int32_t raceId);
    // The reward of the daily-mission set for the held cards of its target car; 0 when no row fits.
    static int32_t findDailyLastRewardId();
    // Lists the five rewards of a finished race (ranking, start, missions, cash bots, gold bots).
    static void addResultReward(RaceDB& raceDB, const RaceRow& raceRow, const LocalRaceRecord& raceRecord,
                                int32_t playerRank, int32_t newClearRaceMissionCount);
    // The campaign race (Campaign) or the daily race (Gold, Material, CarCard) of that id;
    // none for other types or when not found.
    static std::shared_ptr<LocalRace> findLocalRace(int32_t raceId, eRaceType raceType);
    static std::shared_ptr<LocalRace> findLocalRace(int32_t raceId);
};
