/*
 * Prepares a link search for the car's suid and direction, and at the finish brakes the kart
 * before testing it for freezing.
 */
#include "kart/input/PlayerCarInputMulti.h"
#include "kart/car/Car.h"

void PlayerCarInputMulti::initialize(const CarData* data, Car& car) {
    RacingCarInput::initialize(data, car);
    m_findData = {};
    m_findData.carSuid = car.suid();
    m_findData.linkCount = 1;
    m_findData.roadDrivingDirection = car.roadDrivingDirection();
}

void PlayerCarInputMulti::updateFinish() {
    CarInput::updateFinish();
    freezeAtEndSpeed();
}
