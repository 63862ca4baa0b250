/*
 * Ties a collider's object to its car, so initialize has to run before car() can return one.
 */
#include "kart/car/CarMeshCollider.h"
#include "kart/car/Car.h"
#include "data/eTag.h"
#include "engine/core/GameObject.h"
#include "foundation/SystemHelper.h"

void CarMeshCollider::initialize(Car* car) {
    m_car = car;
    gameObject()->setTag(std::string(KorvaneHelper::SystemHelper::getEnumName(eTag::RacingCar)));
}
