#pragma once
// The league room as the race protocols read it: the computer-driven cars and the league mode
// that the room's properties hold, and the copies of the room's cars kept for the result of a
// league race. The race flow implements it over the room service and hands it to the server
// (GameServer::leagueRoom); without one, the reads give none and false.
//
// Everything read here comes from other devices: the race protocols check it before use
// (RaceProtocol::checkEnemyCars, RaceProtocol::isValidLeagueCar).

#include "server/records/LocalCar.h"

#include "data/RaceEnums.h"

#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The computer-driven cars of a race. A plain record, not an answer: the league code keeps
// it as JSON in the room property "EnemyCars".
struct S2C_EnemyCars {
    struct Enemy {
        std::shared_ptr<LocalCar> localCar;  // role Rival or Extra
        int32_t aiBattleDifficultyId = 0;
        int32_t botId = 0;  // the multi-bot row naming the driver; 0 for none
        KH_FIELDS(Enemy, localCar, aiBattleDifficultyId, botId)
    };
    std::vector<Enemy> enemyCars;
    KH_FIELDS(S2C_EnemyCars, enemyCars)
};

class LeagueRoom {
public:
    // A room player's car as kept for the result.
    struct Player {
        std::shared_ptr<LocalCar> localCar;
        std::string nickName;
        KH_FIELDS(Player, localCar, nickName)
    };
    using Enemy = S2C_EnemyCars::Enemy;

    virtual ~LeagueRoom() = default;

    // The enemy list of the room property "EnemyCars"; false (enemyCars untouched) when the
    // room has none or its text does not read.
    virtual bool tryGetEnemyCars(std::vector<Enemy>& enemyCars) = 0;
    // The room property "RaceMultiType"; None and false when absent.
    virtual bool tryGetMultiType(eRaceMultiType& multiType) = 0;
    // Keeps the room's enemy list and one Player per room player whose property holds a car.
    virtual void saveCars() = 0;
    // The first kept enemy / player whose car has that uuid; none when none.
    virtual std::shared_ptr<Enemy> findSavedEnemyCar(const std::string& uuid) = 0;
    virtual std::shared_ptr<Player> findSavedPlayerCar(const std::string& uuid) = 0;

    // The enemy list of an "EnemyCars" text; false (logged) for a text that does not read.
    static bool readEnemyCars(std::string_view json, std::vector<Enemy>& enemyCars) {
        std::optional<S2C_EnemyCars> read = KorvaneHelper::JsonHelper::fromJson<S2C_EnemyCars>(json);
        if (!read) {
            KorvaneHelper::Logx::error("Failed read the room's EnemyCars");
            return false;
        }
        enemyCars = std::move(read->enemyCars);
        return true;
    }
};
