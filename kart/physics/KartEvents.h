#pragma once
// Listener lists of the kart's events. The game drops old listeners by assigning a new, empty
// list; a listener added or removed during a raise takes effect from the next raise.

#include "engine/core/Types.h"
#include "engine/physics/PhysicsEvents.h"

#include <functional>
#include <vector>

namespace DrovaneKartPhysics {

template <class... Args>
class EventList {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    int listenerCount() const { return static_cast<int>(m_listeners.size()); }

    void Invoke(Args... args) const {
        if (m_listeners.empty()) return;
        // Walk by index over the count at the start: listeners added during the raise wait.
        const size_t n = m_listeners.size();
        for (size_t i = 0; i < n && i < m_listeners.size(); ++i) {
            if (m_listeners[i]) m_listeners[i](args...);
        }
    }

private:
    std::vector<Listener> m_listeners;
};

namespace Events {
using Plain = EventList<>;
using DoubleVector3 = EventList<engine::Vector3, engine::Vector3>;
using ContactPoint = EventList<engine::ContactPoint, engine::Vector3>;
}  // namespace Events

}  // namespace DrovaneKartPhysics
