/*
 * Starts the fixture's on-device server and reads finish results back from its race database, so
 * tests can see what a car reported.
 */
#include "tests/kart/car/RacingCarFixture.h"

#include "server/GameServer.h"
#include "server/PlayerDatabases.h"
#include "server/databases/RaceDB.h"

namespace racing_car_tests {

GameServer* RacingCarTest::startServer() {
    GameObject* go = GameObject::create("GameServer", false);
    auto* s = go->addComponent<GameServer>();
    go->setActive(true);
    s->initialize({});
    return s;
}

std::optional<RacingCarTest::Reported> RacingCarTest::reported(const RacingCar& car) const {
    auto race = server->getDB<RaceDB>(dbName(eDB::Race));
    RaceDB::ResultPtr result = race && car.uuid() ? race->getResult(*car.uuid()) : nullptr;
    if (!result) return std::nullopt;
    return Reported{result->lapTime, result->raceRecord};
}

int32_t RacingCarTest::reportCount() const {
    auto race = server->getDB<RaceDB>(dbName(eDB::Race));
    int32_t n = 0;
    while (race && race->getResult(n + 1)) ++n;
    return n;
}

}  // namespace racing_car_tests
