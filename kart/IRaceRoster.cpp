/*
 * Finds the racing car nearest to a given one in a single pass over the roster's entries,
 * comparing squared distances since only their order matters.
 */
#include "kart/IRaceRoster.h"
#include "kart/car/Car.h"
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>

const IRaceRoster::CarData* IRaceRoster::findClosestCarData(const Car* car) const {
    if (!car) return nullptr;
    const engine::Vector3 at = const_cast<Car*>(car)->transform()->position();
    const CarData* closest = nullptr;
    float best = 0.0f;
    for (const CarData& entry : carDatas()) {
        Car* other = entry.car.get();
        // Destroyed cars read as null here; the car itself is recognised by its suid, not by its
        // address.
        if (!other || other->suid() == car->suid()) continue;
        const engine::Vector3 d = other->transform()->position() - at;
        const float distance = glm::dot(d, d);
        // Strictly nearer only: on equal distances the earlier entry stays.
        if (!closest || distance < best) {
            closest = &entry;
            best = distance;
        }
    }
    return closest;
}
