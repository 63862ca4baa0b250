#pragma once
// On the object that carries a car's mesh collider: track objects, road triggers and bounce
// objects find the car that touched them through it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Car;

class CarMeshCollider : public engine::Component {
public:
    // Keeps the car and tags the object "RacingCar".
    void initialize(Car* car);
    Car* car() const { return m_car.get(); }

private:
    engine::Ref<Car> m_car;
};
