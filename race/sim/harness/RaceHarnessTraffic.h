#pragma once
// The race harness's traffic and watchdog bookkeeping: traffic cars placed on nodes spread along
// the road beyond the settings' minimum distance from the start (a traffic row by appear weight,
// the record as the race roster fills it, lanes 1 and 2 Forward and 3 and 4 Backward), frozen
// until racing and all kept active as in a league race; the roster's traffic map; the resets
// each watchdog makes ("reset car <n> watchdog <wrongway|stuck|offroad> time <t>", n being the
// car's place in the harness's car list, traffic cars numbered on after the racing cars); the
// traffic cars each racing car smashed; and the stalled car (accelerator 0, brake 1 after its
// goals, standing rather than reversing).
#include "kart/car/CarReset.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Car;
class GameRoadPathTool;
class NormalBot;
class RacingCar;
namespace engine {
class Transform;
}

class RaceHarnessTraffic {
public:
    RaceHarnessTraffic();
    ~RaceHarnessTraffic();
    RaceHarnessTraffic(const RaceHarnessTraffic&) = delete;
    RaceHarnessTraffic& operator=(const RaceHarnessTraffic&) = delete;

    // The racing cars by their place in the car list (1 the player's), for the reset lines.
    void setRacingCars(const std::vector<Car*>& carsByPlace);
    // Places `count` traffic cars with suids from `firstSuid`; false with a reason when the road
    // has no start node. Registers the traffic and explosion templates.
    bool place(GameRoadPathTool& road, int32_t count, int32_t firstSuid, engine::Transform* parent, std::string& error);
    // The car at that place (1 the player's) brakes and holds no accelerator from now on.
    void stall(RacingCar* car);

    void beginRacing();
    // The roster's traffic step of the Finish phase: each car's AI disposed, the car frozen.
    void stopNormalBots();
    void removeNormalBot(int32_t suid);
    NormalBot* findNormalBot(int32_t suid) const;
    const std::map<int32_t, NormalBot*>& normalBots() const { return m_normalBots; }
    int32_t placedCount() const { return m_placed; }

    // The traffic cars a racing car exploded.
    int32_t smashedBy(const Car* car) const;
    const std::vector<std::string>& resetLines() const { return m_resetLines; }
    // The race clock the reset lines show.
    void setClock(const float* raceTime) { m_clock = raceTime; }
    // The reset lines are made only when the run prints them (off: a reset allocates nothing).
    void setRecordsLines(bool records) { m_recordsLines = records; }
    // Resets by watchdog over every car, racing and traffic.
    int32_t resetCount(CarReset::eWatchdog watchdog) const { return m_resetCounts[static_cast<int32_t>(watchdog)]; }

private:
    static void onReset(void* context, Car& car, CarReset::eWatchdog watchdog);
    static void onSmash(void* context, NormalBot& bot, RacingCar* racingCar);
    int32_t placeOf(const Car& car) const;

    std::vector<Car*> m_racingCars;
    std::vector<NormalBot*> m_placedBots;
    std::map<int32_t, NormalBot*> m_normalBots;
    std::vector<int32_t> m_smashed;  // by place, 0 first
    std::vector<std::string> m_resetLines;
    const float* m_clock = nullptr;
    int32_t m_placed = 0;
    bool m_recordsLines = true;
    int32_t m_resetCounts[3] = {0, 0, 0};
};
