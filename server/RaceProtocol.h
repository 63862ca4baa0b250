#pragma once
// Base of the race handlers (and of the daily-race and race-query handlers that use its
// rules): the computer-driven cars made from AI battle rows, the entrance rule of a race, and
// the league room's data, checked before use since it comes from other devices.
//
//   auto enemy = createEnemy(raceRow->m_rivalAIBattleId, eLocalCar::Rival);
//   if (isEnaleEntranceCar(raceId, *car)) ...

#include "server/GameProtocol.h"
#include "server/LeagueRoom.h"
#include "server/records/LocalCar.h"

#include "data/CarEnums.h"
#include "data/RaceEnums.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LocalAddItemActor;
class RaceRow;

class RaceProtocol : public GameProtocol {
public:
    using Enemy = S2C_EnemyCars::Enemy;

    // The row of that id in the table, or none (no message).
    template <class T>
    static const typename T::Row* findRow(eTable key, int32_t id) {
        const T* table = getTable<T>(key);
        return table && id > 0 && table->existRow(id) ? table->getRow(id) : nullptr;
    }
    template <class S>
    static std::shared_ptr<S> errorOf(eProtocolError error) {
        return KorvaneHelper::S2C::createError<S>(error);
    }

    // The AI car of the AI battle row with role carType, and the row's difficulty; bot id 0.
    // Without the AI battle, car or item row the enemy has no car (logged).
    static Enemy createEnemy(int32_t aiBattleId, eLocalCar carType);
    // The debug override, else isEnableEntranceCar on the race row (false without one) with
    // the car's max grade and its row's car type (false without a car row). The name is
    // spelled so.
    static bool isEnaleEntranceCar(int32_t raceId, const LocalCar& localCar);
    static bool isEnableEntranceCar(const RaceRow& raceRow, int32_t maxGrade, eCar carType);

    // A new granter of the item-reward row's item and count, prepared (nothing written yet);
    // the row's count in `count`. A missing row answers FailedFindRow, a grant that cannot be
    // made its error; `actor` stays untouched then.
    static eProtocolError prepareReward(GameProtocol& protocol, int32_t rewardId, bool isOpenCardPack,
                                        std::shared_ptr<LocalAddItemActor>& actor, int32_t& count);

    // Gives enemy number i the id of shuffled multi-bot row i; enemies past the rows get 0.
    static void assignBotIds(std::vector<Enemy>& enemies);

    // ---- the league room (none: every read gives none and false)

    static LeagueRoom* leagueRoom();
    // The room's enemy list after checkEnemyCars; false when the room has none.
    static bool tryGetEnemyCars(std::vector<Enemy>& enemyCars, const std::string& playerCarUuid);
    // The room's league mode when it is Beginner or Pro; another value is logged and gives false.
    static bool tryGetMultiType(eRaceMultiType& multiType);
    static void saveCars();
    // The kept entry of that uuid; an entry failing the checks is logged and answered as none.
    static std::shared_ptr<Enemy> findSavedEnemyCar(const std::string& uuid);
    static std::shared_ptr<LeagueRoom::Player> findSavedPlayerCar(const std::string& uuid);

    // Drops (logged, naming the field) every entry that fails isValidEnemy, whose uuid is
    // another entry's or the player's car's, and those past the room's size less one.
    static void checkEnemyCars(std::vector<Enemy>& enemyCars, const std::string& playerCarUuid);
    // A car another device sent: its uuid is set, its car id names an active car row, its
    // grade is 0 to that row's max grade, its parts are types 1 to 4 with levels 0 to the top
    // upgrade level of that max grade, and every stat is finite, not negative and at most the
    // gauge top of race-setting row 1. False names the failing field.
    static bool isValidLeagueCar(const LocalCar& car, std::string& failedField);
    // The car, the difficulty row and the bot row (0 or a row).
    static bool isValidEnemy(const Enemy& enemy, std::string& failedField);
};
