#pragma once
// What the cars ask of the race's roster: the player's car, the race clock and the estimated
// time of a car that has not finished. Whoever runs a race installs one; with none installed
// there is no player's car (a traffic car is then never away from it).
#include <functional>

class Car;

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

    // The roster of the running race, or null. The caller keeps it alive while installed.
    static IRaceRoster* current() { return s_current; }
    static void setCurrent(IRaceRoster* roster) { s_current = roster; }

private:
    static inline IRaceRoster* s_current = nullptr;
};
