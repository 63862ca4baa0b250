#pragma once
// What the cars ask of the race's roster: the player's car. Whoever runs a race installs one;
// with none installed there is no player's car (a traffic car is then never away from it).
class Car;

class IRaceRoster {
public:
    virtual ~IRaceRoster() = default;
    // The player's car, or null.
    virtual Car* playerCar() const = 0;

    // The roster of the running race, or null. The caller keeps it alive while installed.
    static IRaceRoster* current() { return s_current; }
    static void setCurrent(IRaceRoster* roster) { s_current = roster; }

private:
    static inline IRaceRoster* s_current = nullptr;
};
