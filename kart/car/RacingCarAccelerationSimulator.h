#pragma once
// The acceleration ramp of a racing car: the kart's acceleration grows from nothing to the
// car grade's maximum along the settings' curve, after the start and again after a collision
// (then over a time scaled by the speed the car kept). One per racing car; the ramp runs as a
// routine on the car's object, one frame per step.
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include <cstdint>

class Car;

class RacingCarAccelerationSimulator {
public:
    // Keeps the stat, picks the grade's maximum and the ramp time of the stat at full rate.
    void initialize(int32_t maxCarGrade, float accelerationStat);
    // The acceleration of the first settings entry for the grade; 0 when none matches (logged
    // once per grade and ramp).
    void setMaxAcceleration(int32_t maxCarGrade);
    void setTimeToMaxAcceleration(float seconds) { m_timeToMaxAcceleration = seconds; }
    void setAccelerationStat(float stat) { m_accelerationStat = stat; }
    // Restarts the ramp on the car.
    void beginRacing(Car& car);
    // The ramp's time becomes that of the stat at the rate speed ÷ top speed (a top speed
    // below 0.01 counts as 0.01), and the ramp starts again from the beginning.
    void collisionEvent(Car& car);
    // Stop the ramp; the kart keeps the acceleration it has.
    void stopUpdate(Car& car);
    void endRacing(Car& car) { stopUpdate(car); }

    float maxAcceleration() const { return m_maxAcceleration; }
    float timeToMaxAcceleration() const { return m_timeToMaxAcceleration; }
    float accelerationStat() const { return m_accelerationStat; }
    bool isRunning() const { return m_coUpdate.isRunning(); }

private:
    engine::Routine coUpdate(engine::Ref<Car> car);

    float m_maxAcceleration = 0.0f;
    float m_timeToMaxAcceleration = 0.0f;
    engine::RoutineHandle m_coUpdate;
    float m_accelerationStat = 0.0f;
    int32_t m_loggedMissingGrade = -1;
};
