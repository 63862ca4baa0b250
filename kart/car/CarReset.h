#pragma once
// The car's reset watchdogs and the reset that puts a car back on the road. One per car, living
// as long as the car. While the car races, three routines on the car check once a second
// whether it faces the wrong way, is stuck, or has left the road; when one of them has seen the
// fault for long enough the car is put back at its current node (or the next one) and its meshes
// flicker for a moment. `reset` is also there on request (Car::resetRace).
//
//   car.reset().beginRacing(car);   // the watchdogs start (the car object being active)
//   car.reset().reset(car);         // back on the road at once, with the flicker
//
// A handle whose routine has ended counts as empty: routines stopped by the object's
// deactivation are started again by onEnable.
#include "engine/core/Routine.h"
#include "engine/core/Types.h"

#include <cstdint>

class Car;

class CarReset {
public:
    // The watchdog that acted, for whoever listens (the race harness prints them).
    enum class eWatchdog : int32_t { WrongWay = 0, Stuck = 1, OffRoad = 2 };
    using ResetListener = void (*)(void* context, Car& car, eWatchdog watchdog);

    void beginRacing(Car& car);
    void endRacing(Car& car);
    void onEnable(Car& car);
    void onDisable(Car& car);
    // Starts each of the three watchdogs whose handle is empty.
    void startAllCoroutines(Car& car);
    void stopAllCoroutines(Car& car);
    // Back at the input's current node, lane position 0. Without a current node: the start node
    // of the car's driving direction; without that either the car stays (logged once).
    void reset(Car& car);
    // One link ahead on the car's own path, or reset(car) when there is no such node.
    void resetToNextNode(Car& car);
    // The placement: raised by 1 and facing `forward`, the kart's rotator and visual holder
    // straightened, the velocity kept but for a downward part (a fall would carry the car on
    // through the road it is put on); then a fresh flicker.
    void reset(Car& car, const engine::Vector3& position, const engine::Vector3& forward);
    void stopFlicker(Car& car);

    bool isRacing() const { return m_isRacing; }
    bool isFlickering() const { return m_coFlicker.isRunning(); }
    engine::RoutineHandle coFlicker() const { return m_coFlicker; }
    engine::RoutineHandle coCheckForward() const { return m_coCheckForward; }
    engine::RoutineHandle coCheckSpeed() const { return m_coCheckSpeed; }
    engine::RoutineHandle coCheckCurrentNode() const { return m_coCheckCurrentNode; }

    // Resets made by each watchdog on this car since it was made.
    int32_t resetCount(eWatchdog watchdog) const { return m_resetCounts[static_cast<int32_t>(watchdog)]; }
    // One listener for every car's watchdog resets (none: nobody is told).
    static void setResetListener(ResetListener listener, void* context);
    // The height at or below which the off-road watchdog resets a car: min(0, the loaded road's
    // lowest node height − the road's layer spacing); 0 without a road.
    static float fallHeight();

private:
    engine::Routine coFlicker(Car& car);
    engine::Routine coCheckForward(Car& car);
    engine::Routine coCheckSpeed(Car& car);
    engine::Routine coCheckCurrentNode(Car& car);
    void acted(Car& car, eWatchdog watchdog);

    engine::RoutineHandle m_coFlicker;
    engine::RoutineHandle m_coCheckForward;
    engine::RoutineHandle m_coCheckSpeed;
    engine::RoutineHandle m_coCheckCurrentNode;
    bool m_isRacing = false;
    bool m_isNoNodeLogged = false;
    int32_t m_resetCounts[3] = {0, 0, 0};
};
