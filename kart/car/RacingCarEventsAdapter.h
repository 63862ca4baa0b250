#pragma once
// Wires a racing car's kart reports to the car: the drifting, boosting and in-the-air
// callbacks, and the contact-point, collision and land events. A new adapter is made at every
// kart set-up of a racing car; its initialize first gives the kart fresh, empty event lists,
// so a pooled car never keeps listeners of its previous use.
#include "kart/physics/KartEvents.h"
#include <utility>
#include <vector>

class RacingCar;

class RacingCarEventsAdapter {
public:
    void initialize(RacingCar& car);

    // Adds the action unless the event already has a listener added here for the same target.
    template <class... Args>
    void addListener(DrovaneKartPhysics::EventList<Args...>& event, const void* target,
                     typename DrovaneKartPhysics::EventList<Args...>::Listener action) {
        for (const auto& [list, owner] : m_added) {
            if (list == &event && owner == target) return;
        }
        m_added.emplace_back(&event, target);
        event.AddListener(std::move(action));
    }

private:
    std::vector<std::pair<const void*, const void*>> m_added;
};
