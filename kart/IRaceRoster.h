#pragma once
// What the cars ask of the race's roster: the player's car, the race clock, the estimated
// time of a car that has not finished, and the car entries in load order (the car AI measures
// its progress against them). Whoever runs a race installs one; with none installed there is
// no player's car (a traffic car is then never away from it).
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class Car;
class LocalCar;

class IRaceRoster {
public:
    virtual ~IRaceRoster() = default;
    // The player's car, or null.
    virtual Car* playerCar() const = 0;
    // The race clock: game seconds since racing began (0 before).
    virtual float lapTime() const { return 0.0f; }
    // The estimated finishing time of a car still racing, handed to the callback (at once or
    // once the roster knows it): here the race clock.
    virtual void calcNotFinishedLapTime(Car* car, std::function<void(float)> callback) {
        (void)car;
        if (callback) callback(lapTime());
    }

    // Forgets the traffic car of that suid (a smashed traffic car takes itself off); nothing
    // when the roster does not hold it.
    virtual void removeNormalBot(int32_t suid) { (void)suid; }

    // One racing car of the race: the saved car it was built from and the car, which tests as
    // absent once destroyed.
    struct CarData {
        std::shared_ptr<LocalCar> localCar;
        engine::Ref<Car> car;
    };
    // The entries in load order (grid order for a race on one device).
    virtual std::span<const CarData> carDatas() const { return {}; }
    // Over the entries whose car exists and whose suid differs from the car's, the one nearest
    // to it (squared distance between the car objects); on equal distances the earlier entry.
    // None without a car or such an entry.
    virtual const CarData* findClosestCarData(const Car* car) const;

    // The roster of the running race, or null. The caller keeps it alive while installed.
    static IRaceRoster* current() { return s_current; }
    static void setCurrent(IRaceRoster* roster) { s_current = roster; }

private:
    static inline IRaceRoster* s_current = nullptr;
};
