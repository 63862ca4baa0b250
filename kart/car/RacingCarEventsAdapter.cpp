/*
 * Connects a kart's reports to the racing car that uses it. Initialize empties the kart's event
 * lists, sets the three callbacks and then adds the listeners; each lambda holds an engine::Ref
 * and does nothing when that yields null. The stay report of a collision goes to the car's
 * KartEffects, not to the car itself.
 */
#include "kart/car/RacingCarEventsAdapter.h"
#include "kart/car/KartEffects.h"
#include "kart/car/RacingCar.h"
#include "kart/physics/Kart.h"
#include "engine/core/Object.h"

using DrovaneKartPhysics::Kart;

namespace {
// Fresh, empty lists for the five events the racing car listens to.
void removeEvents(Kart& kart) {
    kart.contactPointCollisionEnterEvent = {};
    kart.contactPointCollisionStayEvent = {};
    kart.collisionEnterEvent = {};
    kart.collisionStayEvent = {};
    kart.landEvent = {};
}
}  // namespace

void RacingCarEventsAdapter::initialize(RacingCar& car) {
    // The remembered pairs hold event addresses, which stay the same when removeEvents empties the
    // lists. Left in place on a second call, they would make addListener return early and the
    // fresh lists would stay empty.
    m_added.clear();
    Kart* kart = car.kart();
    if (!kart) return;
    removeEvents(*kart);
    const engine::Ref<RacingCar> ref(&car);
    // Assignment replaces the previous callback, so these three need no clearing in removeEvents.
    kart->driftingCallback = [ref](bool isDrifting) {
        if (RacingCar* c = ref.get()) c->driftingCallback(isDrifting);
    };
    kart->boostingCallback = [ref](bool isBoosting) {
        if (RacingCar* c = ref.get()) c->boostingCallback(isBoosting);
    };
    kart->inTheAirCallback = [ref](bool isGround) {
        if (RacingCar* c = ref.get()) c->inTheAirCallback(isGround);
    };
    addListener(kart->contactPointCollisionEnterEvent, &car, [ref](engine::ContactPoint point, engine::Vector3 velocity) {
        if (RacingCar* c = ref.get()) c->contactPointCollisionEnterEvent(point, velocity);
    });
    addListener(kart->contactPointCollisionStayEvent, &car, [ref](engine::ContactPoint point, engine::Vector3 velocity) {
        if (RacingCar* c = ref.get()) c->contactPointCollisionStayEvent(point, velocity);
    });
    addListener(kart->collisionEnterEvent, &car, [ref](engine::Vector3 point, engine::Vector3 velocity) {
        if (RacingCar* c = ref.get()) c->collisionEnterEvent(point, velocity);
    });
    addListener(kart->landEvent, &car, [ref]() {
        if (RacingCar* c = ref.get()) c->landEvent();
    });
    if (KartEffects* effects = car.kartEffects()) {
        const engine::Ref<KartEffects> fx(effects);
        addListener(kart->collisionStayEvent, effects, [fx](engine::Vector3 point, engine::Vector3 normal) {
            if (KartEffects* e = fx.get()) e->PlayCollisionParticles(point, normal);
        });
    }
}
